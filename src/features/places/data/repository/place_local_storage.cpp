/*
 * Reads and writes places as JSON texts in QSettings. Writers first encode, then call
 * ensureWritable, set the value and call sync, so a place that cannot be encoded leaves the store
 * untouched and a failed write throws. Reading the list fails on an unreadable file or a value of
 * the wrong type, but a single bad entry is copied to the damaged list and skipped. The two single
 * places read as none when their text is bad. The methods share one QSettings object, which
 * recoverFromWriteError may replace.
 */
#include "features/places/data/repository/place_local_storage.h"

#include "features/diagnostics/log.h"
#include "shared/data/json.h"
#include "shared/errors/failure.h"

#include <QSettings>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace hourlune {

namespace {

using Json = nlohmann::ordered_json;

// Throws on anything but a place object; the callers decide whether that costs one list entry or
// gives none.
Place decodePlace(const QString &text) {
    const Json map = parseJson(text.toStdString());
    if (!map.is_object())
        throw Failure(QStringLiteral("a stored place is not a JSON object"));
    return Place::fromMap(map);
}

QString encodePlace(const Place &place) {
    return QString::fromStdString(place.toMap().dump());
}

// A list of one text can come back from an INI-style file as a plain string, so that form counts
// as a list too; toStringList then yields one entry.
bool isTextList(const QVariant &value) {
    const int type = value.typeId();
    return type == QMetaType::QStringList || type == QMetaType::QString ||
           (type == QMetaType::QVariantList && value.canConvert<QStringList>());
}

} // namespace

// The file name and format are read from m_settings, so it must stay declared before them;
// recoverFromWriteError needs both to reopen the same file.
PlaceLocalStorageRepository::PlaceLocalStorageRepository(std::unique_ptr<QSettings> settings)
    : m_settings(settings ? std::move(settings) : std::make_unique<QSettings>())
    , m_fileName(m_settings->fileName())
    , m_format(m_settings->format()) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the full
// type to delete it.
PlaceLocalStorageRepository::~PlaceLocalStorageRepository() = default;

QCoro::Task<QList<PlaceEntity>> PlaceLocalStorageRepository::getPlaces() {
    if (m_settings->status() == QSettings::FormatError)
        throw Failure(QStringLiteral("The preferences file cannot be read"));
    // A missing key is an empty list, not an error.
    const QVariant stored = m_settings->value(kPlacesKey);
    if (!stored.isValid())
        co_return QList<PlaceEntity>{};
    if (!isTextList(stored))
        throw Failure(QStringLiteral("The stored places are not a list of texts"));

    QList<PlaceEntity> places;
    QStringList damaged;
    const QStringList texts = stored.toStringList();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        try {
            // Only the PlaceEntity part is kept; its kind still says Place, so savePlaces accepts
            // it again.
            places.append(decodePlace(texts[i]));
        } catch (const std::exception &error) {
            damaged.append(texts[i]);
            Log::instance().warning(QStringLiteral("Stored place %1 of %2 cannot be read and was "
                                                   "set aside in \"%3\": %4")
                                        .arg(i + 1)
                                        .arg(texts.size())
                                        .arg(kDamagedPlacesKey, QString::fromUtf8(error.what())));
        }
    }
    // The list may be rewritten without them only once they are safe elsewhere.
    if (!damaged.isEmpty())
        keepDamaged(damaged);
    co_return places;
}

// Adds the texts to those set aside before. Damaged entries stay in the main list until the next
// savePlaces, so another read can meet them again, and the contains check keeps repeats out.
void PlaceLocalStorageRepository::keepDamaged(const QStringList &texts) {
    recoverFromWriteError();
    QStringList kept = m_settings->value(kDamagedPlacesKey).toStringList();
    for (const QString &text : texts) {
        if (!kept.contains(text))
            kept.append(text);
    }
    m_settings->setValue(kDamagedPlacesKey, kept);
    m_settings->sync();
    // Both checks must pass before getPlaces returns a list without these entries, since saving
    // that list would erase them.
    if (m_settings->status() != QSettings::NoError ||
        m_settings->value(kDamagedPlacesKey).toStringList() != kept)
        throw Failure(QStringLiteral("Damaged stored places could not be set aside"));
}

QCoro::Task<> PlaceLocalStorageRepository::savePlaces(QList<PlaceEntity> places) {
    QStringList texts;
    texts.reserve(places.size());
    // Place::from throws on a UserPlace, so one wrong entry in the list keeps the whole old list
    // stored.
    for (const PlaceEntity &entity : places)
        texts.append(encodePlace(Place::from(entity)));
    // Must precede setValue, since it may swap m_settings for a new object.
    ensureWritable(QStringLiteral("places"));
    m_settings->setValue(kPlacesKey, texts);
    sync(QStringLiteral("places"));
    // Makes this a coroutine, so a Failure above is kept in the task and thrown where the task is
    // awaited.
    co_return;
}

// A missing key and an empty text both give none without a log entry; `what` only names the place
// in the message.
std::optional<PlaceEntity> PlaceLocalStorageRepository::readPlace(const QString &key,
                                                                  const QString &what) {
    const QString text = m_settings->value(key).toString();
    if (text.isEmpty())
        return std::nullopt;
    try {
        return decodePlace(text);
    } catch (const std::exception &error) {
        Log::instance().log(QStringLiteral("The stored %1 cannot be read: %2")
                                .arg(what, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<PlaceEntity>> PlaceLocalStorageRepository::getCurrentUserPlace() {
    co_return readPlace(kCurrentUserPlaceKey, QStringLiteral("current place"));
}

QCoro::Task<> PlaceLocalStorageRepository::saveCurrentUserPlace(PlaceEntity place) {
    const QString text = encodePlace(Place::from(place));
    ensureWritable(QStringLiteral("the current place"));
    m_settings->setValue(kCurrentUserPlaceKey, text);
    sync(QStringLiteral("the current place"));
    co_return;
}

QCoro::Task<std::optional<PlaceEntity>> PlaceLocalStorageRepository::getChosenUserPlace() {
    co_return readPlace(kChosenUserPlaceKey, QStringLiteral("place set by the user"));
}

QCoro::Task<> PlaceLocalStorageRepository::saveChosenUserPlace(PlaceEntity place) {
    const QString text = encodePlace(Place::from(place));
    ensureWritable(QStringLiteral("the place set by the user"));
    m_settings->setValue(kChosenUserPlaceKey, text);
    sync(QStringLiteral("the place set by the user"));
    co_return;
}

QCoro::Task<> PlaceLocalStorageRepository::clearChosenUserPlace() {
    ensureWritable(QStringLiteral("the place set by the user"));
    m_settings->remove(kChosenUserPlaceKey);
    sync(QStringLiteral("the place set by the user"));
    co_return;
}

// QSettings keeps an access error for good once one write failed, so every later write would
// look failed too. A new object over the same file starts clean; a file that cannot be read
// (format error) is found again by the new object and stays protected.
void PlaceLocalStorageRepository::recoverFromWriteError() {
    if (m_settings->status() != QSettings::AccessError)
        return;
    // The format is held as an int because the nested enum cannot be named from a forward
    // declaration, hence the cast.
    m_settings = std::make_unique<QSettings>(m_fileName, QSettings::Format(m_format));
}

void PlaceLocalStorageRepository::ensureWritable(const QString &what) {
    recoverFromWriteError();
    // Never write back over a preferences file that could not be read.
    if (m_settings->status() == QSettings::FormatError)
        throw Failure(
            QStringLiteral("Could not store %1: the preferences file cannot be read").arg(what));
}

void PlaceLocalStorageRepository::sync(const QString &what) {
    // setValue may change only memory until this point; a write error shows in the status after
    // syncing.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw Failure(QStringLiteral("Could not store %1").arg(what));
}

} // namespace hourlune
