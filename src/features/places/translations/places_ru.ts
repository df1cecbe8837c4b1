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
    <message><source>Tomorrow</source><translation>Завтра</translation></message>
    <message><source>Places could not be searched. Check the connection and try again.</source><translation>Не удалось найти места. Проверьте подключение и попробуйте ещё раз.</translation></message>
    <message><source>Yesterday</source><translation>Вчера</translation></message>
    <message><source>Mon</source><translation>Пн</translation></message>
    <message><source>Tue</source><translation>Вт</translation></message>
    <message><source>Wed</source><translation>Ср</translation></message>
    <message><source>Thu</source><translation>Чт</translation></message>
    <message><source>Fri</source><translation>Пт</translation></message>
    <message><source>Sat</source><translation>Сб</translation></message>
    <message><source>Sun</source><translation>Вс</translation></message>
    <message><source>Clocks go forward %1 %2</source><translation>Часы переведут вперёд на %1 %2</translation></message>
    <message><source>Clocks go back %1 %2</source><translation>Часы переведут назад на %1 %2</translation></message>
    <message><source>%1 h</source><translation>%1 ч</translation></message>
    <message><source>%1 min</source><translation>%1 мин</translation></message>
    <message><source>%1 h %2 min</source><translation>%1 ч %2 мин</translation></message>
    <message><source>today</source><translation>сегодня</translation></message>
    <message><source>on Mon</source><translation>в понедельник</translation></message>
    <message><source>on Tue</source><translation>во вторник</translation></message>
    <message><source>on Wed</source><translation>в среду</translation></message>
    <message><source>on Thu</source><translation>в четверг</translation></message>
    <message><source>on Fri</source><translation>в пятницу</translation></message>
    <message><source>on Sat</source><translation>в субботу</translation></message>
    <message><source>on Sun</source><translation>в воскресенье</translation></message>
    <message><source>next Mon</source><translation>в следующий понедельник</translation></message>
    <message><source>next Tue</source><translation>в следующий вторник</translation></message>
    <message><source>next Wed</source><translation>в следующую среду</translation></message>
    <message><source>next Thu</source><translation>в следующий четверг</translation></message>
    <message><source>next Fri</source><translation>в следующую пятницу</translation></message>
    <message><source>next Sat</source><translation>в следующую субботу</translation></message>
    <message><source>next Sun</source><translation>в следующее воскресенье</translation></message>
    <message><source>Set my place</source><translation>Выбрать своё место</translation></message>
    <message><source>Use my location</source><translation>Использовать геопозицию</translation></message>
</context>
</TS>
