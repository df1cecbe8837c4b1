<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AppLocalizations</name>
    <message>
        <source>Add new friends</source>
        <translation>Добавить друзей</translation>
    </message>
    <message>
        <source>Copy email</source>
        <translation>Скопировать email</translation>
    </message>
    <message>
        <source>My requests</source>
        <translation>Мои заявки</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Выйти</translation>
    </message>
    <message>
        <source>Requests</source>
        <translation>Заявки</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Search by email</source>
        <translation>Поиск по email</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Нет результатов</translation>
    </message>
    <message>
        <source>Friends need a Hourlune server. Ask the person who runs yours for its address, then add it to Hourlune&apos;s settings file.</source>
        <translation>Для друзей нужен сервер Hourlune. Узнайте его адрес у того, кто держит ваш сервер, и добавьте адрес в файл настроек Hourlune.</translation>
    </message>
    <message>
        <source>The server address in Hourlune&apos;s settings file is refused: it must start with https:// (plain http only for a server on this computer).</source>
        <translation>Адрес сервера в файле настроек Hourlune не принят: он должен начинаться с https:// (простой http — только для сервера на этом компьютере).</translation>
    </message>
    <message>
        <source>Settings file</source>
        <translation>Файл настроек</translation>
    </message>
    <message>
        <source>Waiting for the browser…</source>
        <translation>Ждём браузер…</translation>
    </message>
    <message>
        <source>Friends</source>
        <translation>Друзья</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Меню</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Обновление</translation>
    </message>
    <message>
        <source>Avatar</source>
        <translation>Аватар</translation>
    </message>
    <message>
        <source>No avatar</source>
        <translation>Нет аватара</translation>
    </message>
    <message>
        <source>Status not saved</source>
        <translation>Статус не сохранён</translation>
    </message>
    <message>
        <source>Replaced by a newer status</source>
        <translation>Статус заменён</translation>
    </message>
    <message>
        <source>Sign-in did not finish. Please try again.</source>
        <translation>Вход не завершён. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Your sign-in has expired. Please sign in again.</source>
        <translation>Вход устарел. Войдите снова.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Friend</source>
        <translation>Друг</translation>
    </message>
    <message>
        <source>Requested</source>
        <translation>Запрос отправлен</translation>
    </message>
    <message>
        <source>Asked you</source>
        <translation>Хочет дружить</translation>
    </message>
    <message>
        <source>Could not send the request. Try again.</source>
        <translation>Не удалось отправить заявку. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Could not accept. Try again.</source>
        <translation>Не удалось принять. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Could not decline. Try again.</source>
        <translation>Не удалось отклонить. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Could not cancel. Try again.</source>
        <translation>Не удалось отменить. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Could not delete. Try again.</source>
        <translation>Не удалось удалить. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Something went wrong. Try again.</source>
        <translation>Что-то пошло не так. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Load data failed, please try later</source>
        <translation>Не удалось загрузить данные, попробуйте позже</translation>
    </message>
    <message>
        <source>No requests</source>
        <translation>Нет заявок</translation>
    </message>
    <message>
        <source>Welcome to HourLune!</source>
        <translation>Добро пожаловать в HourLune!</translation>
    </message>
    <message>
        <source>Sign in to add friends</source>
        <translation>Войдите, чтобы добавлять друзей</translation>
    </message>
    <message>
        <source>Login by google</source>
        <translation>Войти через Google</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Вы уверены?</translation>
    </message>
    <message>
        <source>You&apos;re going to delete this user</source>
        <translation>Вы собираетесь удалить этого пользователя</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>Enter your status</source>
        <translation>Введите свой статус</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Принять</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Отклонить</translation>
    </message>
    <message>
        <source>No friends yet</source>
        <translation>Пока нет друзей</translation>
    </message>
</context>
</TS>
