<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AppLocalizations</name>
    <message><source>Time format</source><translation>Формат времени</translation></message>
    <message><source>24-hour</source><translation>24 часа</translation></message>
    <message><source>12-hour</source><translation>12 часов</translation></message>
    <message><source>As the system</source><translation>Как в системе</translation></message>
    <message><source>Notify before clock changes</source><translation>Предупреждать о переводе часов</translation></message>
</context>
</TS>
