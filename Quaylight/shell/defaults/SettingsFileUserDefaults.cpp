/*
 * Keeps typed settings in an INI document mirrored to one file, with one group per value type, so
 * that a value reads back as the type it was stored with. Reads decode the single group holding a
 * key. `set` and `removeObject` change the document, record the change in `unwritten_` and
 * schedule one write per event-loop turn through `changed`. `writeNow` reads the file again and
 * replays `unwritten_` over what it holds, then replaces the file atomically, retrying when the
 * file changes during a write. `mutex_` guards the state, and observers are called only after it
 * is released, when the notice text changes.
 */
#include "Quaylight/shell/defaults/SettingsFileUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProcessCoreKit/support/Log.h"
#include "ProcessCoreKit/support/OwnedDescriptor.h"
#include "QuaylightKit/platform/XdgAutostartLoginItem.h"

namespace quaylight {

namespace {

enum class StoredType { boolean, integer, real, text };

// The group names a value is stored under, one per StoredType; `applyChange` compares pointers
// taken from this table, so a group's name must come from here and not from a copy.
constexpr std::array<std::pair<StoredType, const char*>, 4> groups{{
    {StoredType::boolean, "bool"},
    {StoredType::integer, "integer"},
    {StoredType::real, "double"},
    {StoredType::text, "text"},
}};

QString keyText(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

StoredType typeOf(const UserDefaults::Value& value) {
    // Maps the position of the variant's alternative to a group: positions 0, 1 and 2 give
    // boolean, integer and real, and any later one gives text.
    switch (value.index()) {
        case 0: return StoredType::boolean;
        case 1: return StoredType::integer;
        case 2: return StoredType::real;
        default: return StoredType::text;
    }
}

const char* groupOf(StoredType type) {
    for (const auto& [t, name] : groups)
        if (t == type) return name;
    return "text";
}

QString encoded(const UserDefaults::Value& value) {
    // Booleans are written as exactly "true" or "false", the only two texts `decoded` accepts
    // under [bool].
    if (auto* b = std::get_if<bool>(&value)) return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (auto* i = std::get_if<std::int64_t>(&value)) return QString::number(static_cast<qlonglong>(*i));
    // The shortest text that parses back to the same double, so 0.5 is written as "0.5", not
    // "0.50000000000000000".
    if (auto* d = std::get_if<double>(&value)) return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    const auto& s = std::get<std::string>(value);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A key's value in its group's type; nothing for any other form (a list, a byte array, a
// text that is not of the type).
std::optional<UserDefaults::Value> decoded(StoredType type, const QByteArray& raw) {
    const auto stored = SettingsIniFormat::text(raw);
    // A raw value that is not a single text (a list, a byte array) reads as absent.
    if (!stored) return std::nullopt;
    const QString& text = *stored;
    switch (type) {
        case StoredType::boolean:
            // Only these exact spellings count: "yes", "True" or "1" under [bool] read as absent
            // and stay in the file untouched.
            if (text == QLatin1String("true")) return UserDefaults::Value(true);
            if (text == QLatin1String("false")) return UserDefaults::Value(false);
            return std::nullopt;
        case StoredType::integer: {
            bool ok = false;
            const qlonglong value = text.toLongLong(&ok);
            if (!ok) return std::nullopt;
            return UserDefaults::Value(static_cast<std::int64_t>(value));
        }
        case StoredType::real: {
            bool ok = false;
            const double value = text.toDouble(&ok);
            // Infinity and NaN are refused, because they would not round-trip as settings.
            if (!ok || !std::isfinite(value)) return std::nullopt;
            return UserDefaults::Value(value);
        }
        case StoredType::text: return UserDefaults::Value(text.toStdString());
    }
    return std::nullopt;
}

// Sets `key` to `value` (removes it for none) in the group of the value's type, and drops it
// from the other groups; true when the document changed.
bool applyChange(SettingsIniDocument& document, const QString& key, const std::optional<UserDefaults::Value>& value) {
    // For a removal the target is null, so the loop drops the key from all four groups.
    const char* target = value ? groupOf(typeOf(*value)) : nullptr;
    bool removed = false;
    for (const auto& [type, group] : groups)
        if (group != target) removed |= document.remove(QLatin1String(group), key);
    // When a value is given, the result is always true, even if it equals what was already stored.
    if (!value) return removed;
    document.setRawValue(QLatin1String(target), key, SettingsIniFormat::encodedText(encoded(*value)));
    return true;
}

struct FileRead {
    std::optional<QByteArray> bytes;      // none: no file there
    std::optional<std::string> failure;   // completes "because …"
};

std::string systemReason(int error) {
    switch (error) {
        case EACCES: case EPERM: return "you don't have permission to read it";
        case ELOOP: return "it is a symbolic link that leads back to itself";
        case ENOTDIR: return "a part of its path is not a folder";
        case EISDIR: return "it is a folder, not a file";
        default: return std::string("the system reported: ") + std::strerror(error);
    }
}

// Never blocks: a FIFO or a device is opened without waiting for a writer and refused; a
// file over the limit is refused before any of it is read.
FileRead readFile(const std::string& path, std::int64_t limit) {
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer. A folder
    // opens successfully for reading, so it is caught by the fstat checks below.
    const OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file) {
        // A missing file is not a failure: both fields stay empty, and the store starts empty and
        // creates the file on its first write.
        if (errno == ENOENT) return {};
        return {std::nullopt, systemReason(errno)};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return {std::nullopt, systemReason(errno)};
    if (S_ISDIR(info.st_mode)) return {std::nullopt, systemReason(EISDIR)};
    if (!S_ISREG(info.st_mode)) return {std::nullopt, "it is not a regular file"};
    const std::string tooLarge =
        "it is larger than " + std::to_string(limit / (1024 * 1024)) + " MB, far more than settings take";
    if (info.st_size > limit) return {std::nullopt, tooLarge};
    QByteArray bytes;
    std::array<char, 16 * 1024> chunk{};
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
        // A read interrupted by a signal is simply retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {std::nullopt, systemReason(errno)};
        if (got == 0) break;
        bytes.append(chunk.data(), got);
        // It grew while it was read.
        if (bytes.size() > limit) return {std::nullopt, tooLarge};
    }
    return {std::move(bytes), std::nullopt};
}

std::string lowercaseFirst(std::string text) {
    // Lowers only a capital that is followed by a lowercase letter, so "Permission denied" becomes
    // "permission denied" after the ": ", while an acronym such as "IO" stays as it is.
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

constexpr std::string_view kLogCategory = "settings";

}  // namespace

std::string SettingsFileUserDefaults::defaultPath() {
    return XdgAutostartLoginItem::configHomeFromEnvironment() + "/Quaylight/Quaylight.conf";
}

std::string SettingsFileUserDefaults::readFailureText(std::string_view path, std::string_view reason) {
    return "Quaylight couldn't read its settings file (" + std::string(path) + ") because " + std::string(reason) +
           ". It is running on defaults; changes won't be kept.";
}

std::string SettingsFileUserDefaults::writeFailureText(std::string_view path, std::string_view error) {
    return "Quaylight couldn't save its settings file (" + std::string(path) + "): " + std::string(error) +
           ". Changes won't be kept after Quaylight quits.";
}

SettingsFileUserDefaults::SettingsFileUserDefaults(std::string path) : path_(std::move(path)) {
    // `onDisk_` stays empty when there is no file, so the first write's merge sees nothing new
    // unless a file has appeared meanwhile.
    auto read = readFile(path_, sizeLimit);
    if (read.bytes) document_ = SettingsIniFormat::parse(*read.bytes);
    onDisk_ = read.bytes;
    if (read.failure) {
        // Once set, this notice is never cleared: every member below then works on
        // `memoryFallback_` and never touches the file.
        readFailureNotice_ = readFailureText(path_, *read.failure);
        logging::write(LogSeverity::warning, kLogCategory, *readFailureNotice_);
    }
    // Made on the constructing thread, so queued writes run on that thread's event loop.
    writer_ = std::make_unique<QObject>();
}

SettingsFileUserDefaults::~SettingsFileUserDefaults() {
    std::lock_guard lock(mutex_);
    // A write still queued for the event loop goes with its context object.
    writer_.reset();
    if (writePending_) writeNow();
}

void SettingsFileUserDefaults::synchronize() {
    bool noticeChanged = false;
    {
        std::lock_guard lock(mutex_);
        // `publish` runs only after the lock is released, so an observer may call back into the
        // store without deadlocking on the non-recursive mutex.
        if (writePending_) noticeChanged = writeNow();
    }
    if (noticeChanged) publish();
}

bool SettingsFileUserDefaults::changed() {
    // A write is already queued, and it will also carry this change: this is how all the changes
    // of one event-loop turn share a single write.
    if (writePending_) return false;
    writePending_ = true;
    if (QCoreApplication::instance() == nullptr) return writeNow();
    // Returns false here; the queued `synchronize` publishes later if the write changes the
    // notice.
    QMetaObject::invokeMethod(writer_.get(), [this] { synchronize(); }, Qt::QueuedConnection);
    return false;
}

std::optional<std::string> SettingsFileUserDefaults::mergeWithDisk() {
    auto read = readFile(path_, sizeLimit);
    if (read.failure) return "it changed on disk and can't be read again, because " + *read.failure;
    // Unchanged bytes, including "still no file", need no re-parse.
    if (read.bytes == onDisk_) return std::nullopt;
    // Someone else wrote it meanwhile (a hand edit, another tool): their text stays, with only
    // this run's unwritten changes on top.
    document_ = read.bytes ? SettingsIniFormat::parse(*read.bytes) : SettingsIniDocument{};
    // Replays the unwritten changes in order, so a set followed by a removal of the same key ends
    // up removed.
    for (const auto& [key, value] : unwritten_) applyChange(document_, key, value);
    onDisk_ = std::move(read.bytes);
    return std::nullopt;
}

bool SettingsFileUserDefaults::writeNow() {
    // Cleared first, so a change made after this write is queued again instead of being lost.
    writePending_ = false;
    const QString path = QString::fromStdString(path_);
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::optional<std::string> problem = mergeWithDisk();  // completes "…: "
    QByteArray text;
    // Atomic, and through a symbolic link to the file it names; no lock file. A write by
    // someone else that lands between the read and the rename is read in and merged again.
    for (int attempt = 1; !problem; ++attempt) {
        text = SettingsIniFormat::serialize(document_);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            problem = lowercaseFirst(file.errorString().toStdString());
            break;
        }
        // Remembers the file as it stood before the temporary file was written, so that a write by
        // someone else landing in between can be detected.
        const auto merged = onDisk_;
        if ((problem = mergeWithDisk())) break;
        // On the third attempt the file is committed even if it changed once more.
        if (onDisk_ != merged && attempt < 3) continue;  // the unsaved file goes with `file`
        if (!file.commit()) problem = lowercaseFirst(file.errorString().toStdString());
        break;
    }
    std::optional<std::string> failure;
    if (problem) {
        failure = writeFailureText(path_, *problem);
    } else {
        onDisk_ = text;
        // On failure `unwritten_` is kept, so the same changes are merged again and go out with
        // the next change's write. Nothing retries on its own, because `writePending_` is already
        // false.
        unwritten_.clear();
    }
    lastWriteSucceeded_ = !failure;
    // A repeated identical failure, or a success following a success, neither logs nor notifies. A
    // success after a failure logs "saved again" and clears the notice.
    if (failure == writeFailureNotice_) return false;
    if (failure)
        logging::write(LogSeverity::warning, kLogCategory, *failure);
    else
        logging::write(LogSeverity::info, kLogCategory, "Quaylight saved its settings file (" + path_ + ") again.");
    writeFailureNotice_ = std::move(failure);
    return true;
}

std::optional<UserDefaults::Value> SettingsFileUserDefaults::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (readFailureNotice_) return memoryFallback_.object(key);
    const QString name = keyText(key);
    std::optional<Value> found;
    int groupsHolding = 0;
    for (const auto& [type, group] : groups) {
        const QByteArray* raw = document_.rawValue(QLatin1String(group), name);
        if (!raw) continue;
        ++groupsHolding;
        // If several groups hold the key, `found` is the last one's decoding; it is discarded just
        // below anyway.
        found = decoded(type, *raw);
    }
    // A key under two types is not a value of either.
    if (groupsHolding != 1) return std::nullopt;
    return found;
}

void SettingsFileUserDefaults::set(std::string_view key, Value value) {
    bool noticeChanged = false;
    {
        std::lock_guard lock(mutex_);
        if (readFailureNotice_) {
            // No notice change is possible while the file is unreadable, so nothing is published.
            memoryFallback_.set(key, std::move(value));
            return;
        }
        const QString name = keyText(key);
        applyChange(document_, name, value);
        unwritten_.emplace_back(name, std::move(value));
        noticeChanged = changed();
    }
    if (noticeChanged) publish();
}

void SettingsFileUserDefaults::removeObject(std::string_view key) {
    bool noticeChanged = false;
    {
        std::lock_guard lock(mutex_);
        if (readFailureNotice_) {
            memoryFallback_.removeObject(key);
            return;
        }
        const QString name = keyText(key);
        // Removing a key that is in no group records nothing and schedules no write.
        if (applyChange(document_, name, std::nullopt)) {
            unwritten_.emplace_back(name, std::nullopt);
            noticeChanged = changed();
        }
    }
    if (noticeChanged) publish();
}

void SettingsFileUserDefaults::readAgain() {
    std::lock_guard lock(mutex_);
    if (readFailureNotice_) return;
    (void)mergeWithDisk();
}

bool SettingsFileUserDefaults::lastWriteSucceeded() const {
    std::lock_guard lock(mutex_);
    return lastWriteSucceeded_;
}

std::optional<std::string> SettingsFileUserDefaults::notice() const {
    std::lock_guard lock(mutex_);
    // The read failure outranks any write failure, since it lasts for the whole run.
    return readFailureNotice_ ? readFailureNotice_ : writeFailureNotice_;
}

SettingsFileUserDefaults::ObserverID SettingsFileUserDefaults::addObserver(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so an id is never reused for another observer.
    const ObserverID id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void SettingsFileUserDefaults::removeObserver(ObserverID id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void SettingsFileUserDefaults::publish() {
    decltype(observers_) observers;
    {
        std::lock_guard lock(mutex_);
        // The copy lets an observer remove itself, or add another, while the list is being walked,
        // and keeps the lock free during the calls.
        observers = observers_;  // an observer may remove itself
    }
    for (auto& [id, observer] : observers) observer();
}

}  // namespace quaylight
