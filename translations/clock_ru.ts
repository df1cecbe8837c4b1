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
    <message><source>Copy time</source><translation>Скопировать время</translation></message>
    <message><source>Copy all times</source><translation>Скопировать время всех мест</translation></message>
    <message><source>%1 %2 in %3 (%4)</source><translation>%1 %2 — %3 (%4)</translation></message>
    <message><source>%1 %2 (%3)</source><translation>%1 %2 (%3)</translation></message>
    <message><source>Mon</source><translation>Пн</translation></message>
    <message><source>Tue</source><translation>Вт</translation></message>
    <message><source>Wed</source><translation>Ср</translation></message>
    <message><source>Thu</source><translation>Чт</translation></message>
    <message><source>Fri</source><translation>Пт</translation></message>
    <message><source>Sat</source><translation>Сб</translation></message>
    <message><source>Sun</source><translation>Вс</translation></message>
    <message><source>Clocks change tomorrow</source><translation>Завтра перевод часов</translation></message>
    <message><source>%1: clocks go forward %2 at %3 tomorrow</source><translation>%1: завтра в %3 часы переведут вперёд на %2</translation></message>
    <message><source>%1: clocks go back %2 at %3 tomorrow</source><translation>%1: завтра в %3 часы переведут назад на %2</translation></message>
</context>
</TS>
