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
        <translation>Ваш статус</translation>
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
    <message>
        <source>Is this you?</source>
        <translation>Это вы?</translation>
    </message>
    <message>
        <source>Signed in as</source>
        <translation>Вы вошли как</translation>
    </message>
    <message>
        <source>Your place and status are shared only after you continue.</source>
        <translation>Ваше место и статус станут видны друзьям, только когда вы продолжите.</translation>
    </message>
    <message>
        <source>Not me</source>
        <translation>Это не я</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Friends need a Hourlune server.</source>
        <translation>Для друзей нужен сервер Hourlune.</translation>
    </message>
    <message>
        <source>Ask the person who runs yours for its address and enter it here.</source>
        <translation>Узнайте его адрес у того, кто поддерживает ваш сервер, и введите его здесь.</translation>
    </message>
    <message>
        <source>The server address set for Hourlune is refused: it must start with https:// (plain http only for a server on this computer).</source>
        <translation>Адрес сервера Hourlune не принят: он должен начинаться с https:// (простой http — только для сервера на этом компьютере).</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Адрес сервера</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключиться</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Проверка…</translation>
    </message>
    <message>
        <source>The address must start with https:// (plain http only for a server on this computer).</source>
        <translation>Адрес должен начинаться с https:// (простой http — только для сервера на этом компьютере).</translation>
    </message>
    <message>
        <source>No server answers at this address. Check it and your connection.</source>
        <translation>По этому адресу сервер не отвечает. Проверьте адрес и подключение к сети.</translation>
    </message>
    <message>
        <source>This address does not lead to a Hourlune server.</source>
        <translation>По этому адресу нет сервера Hourlune.</translation>
    </message>
    <message>
        <source>This server offers no way to sign in.</source>
        <translation>Этот сервер не предлагает способов входа.</translation>
    </message>
    <message>
        <source>Login by %1</source>
        <translation>Войти через %1</translation>
    </message>
    <message>
        <source>Connected to this server.</source>
        <translation>Подключено к этому серверу.</translation>
    </message>
</context>
</TS>
