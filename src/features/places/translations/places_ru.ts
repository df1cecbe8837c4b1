<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AppLocalizations</name>
    <message><source>Places</source><translation>Места</translation></message>
    <message><source>Add new place</source><translation>Добавить новое место</translation></message>
    <message><source>Delete</source><translation>Удалить</translation></message>
    <message><source>Search</source><translation>Поиск</translation></message>
    <message><source>Cancel</source><translation>Отмена</translation></message>
    <message><source>No results</source><translation>Нет результатов</translation></message>
    <message><source>Location services denied</source><translation>Доступ к местоположению запрещен</translation></message>
    <message><source>Open settings</source><translation>Открыть настройки</translation></message>
    <message><source>Request location permission</source><translation>Запросить доступ к местоположению</translation></message>
    <message><source>Current place</source><translation>Текущее место</translation></message>
    <message><source>Time dial</source><translation>Шкала времени</translation></message>
    <message><source>Back to now</source><translation>Вернуться к текущему времени</translation></message>
    <message><source>tomorrow</source><translation>завтра</translation></message>
    <message><source>yesterday</source><translation>вчера</translation></message>
    <message><source>the day after tomorrow</source><translation>послезавтра</translation></message>
    <message><source>the day before yesterday</source><translation>позавчера</translation></message>
</context>
</TS>
