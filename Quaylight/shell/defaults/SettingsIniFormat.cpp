/*
 * Reads and writes the INI text QSettings uses, keeping a document whose lines stay as close to
 * the input bytes as possible. parse cuts the bytes into logical lines with nextLine. Bracketed
 * lines open sections named by sectionName, lines with an unquoted '=' become keyed Lines decoded
 * by unescapedKey, and comments are attached to the header or line they follow or kept on their
 * own. serialize writes sections, headers, raw keys, values and comments back in order. rawValue,
 * setRawValue and remove find, replace and drop keyed lines by section name and decoded key, while
 * text, encodedText and encodedKey convert between a value's or key's written form and its string.
 */
#include "Quaylight/shell/defaults/SettingsIniFormat.h"

#include <array>

namespace quaylight {

namespace {

// Line breaks count as blanks here, so nextLine skips empty lines along with leading spaces.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns -1 for anything that is not a hex digit; callers use that to stop a run of digits or
// reject an escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int octalValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// One logical line: a line ends at an unquoted line break or an unquoted ';' (the rest is a
// comment); a backslash keeps the next character (a line break too) inside the line.
struct LogicalLine {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;      // the first unquoted '=', from the start of the data
    bool openQuote = false;     // the data ended inside quotes
    bool comment = false;       // from a ';' to the end of its line
};

// Reads one logical line from pos, after skipping blanks and line breaks. It leaves pos at the
// break or ';' that ended the line, so the next call starts there. It returns false only when
// nothing but blanks remained.
bool nextLine(QByteArrayView data, qsizetype& pos, LogicalLine& line) {
    const qsizetype size = data.size();
    line = {};
    qsizetype start = pos;
    while (start < size && isSpace(data[start])) ++start;
    bool inQuotes = false;
    qsizetype i = start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            // i has already moved past the '=', hence i - 1; the offset counts from the start of
            // the data, not of the line.
            if (!inQuotes && line.equals < 0) line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (!inQuotes) {
                // The break is left unread; the next call's blank skip consumes it.
                --i;
                break;
            }
        } else if (c == '\\') {
            // The escaped character is taken whatever it is; when it is half of a CR LF or LF CR
            // pair, the partner is taken too, so "\\\r\n" continues the line once.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            // A ';' as the first character makes the rest of the physical line a comment, ignoring
            // quotes and backslashes in it.
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                line.comment = true;
                break;
            }
            // A later unquoted ';' ends the line before itself and pos stays on it, so the next
            // call reads it as a comment line, which parse then attaches as trailing.
            if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    line.openQuote = inQuotes;
    return line.length > 0;
}

// Turns a key as written into the key QSettings reads: each backslash becomes '/', "%XX" and
// "%UXXXX" become that character, and other bytes are taken as Latin-1. For example "a\\b%20c"
// gives "a/b c".
QString unescapedKey(QByteArrayView key) {
    QString result;
    qsizetype i = 0;
    while (i < key.size()) {
        const char c = key[i];
        if (c == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < key.size()) {
            const bool wide = key[i + 1] == 'U';
            const qsizetype first = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            if (first + digits <= key.size()) {
                int value = 0;
                bool ok = true;
                for (qsizetype d = 0; d < digits && ok; ++d) {
                    const int h = hexValue(key[first + d]);
                    ok = h >= 0;
                    value = value * 16 + h;
                }
                // With too few or invalid digits, the '%' falls through and is kept literally, and
                // the scan resumes at the character after it.
                if (ok) {
                    result += QChar(char16_t(value));
                    i = first + digits;
                    continue;
                }
            }
        }
        result += QLatin1Char(c);
        ++i;
    }
    return result;
}

// Takes the text between '[' and the first ']' (or the end), trimmed. Any casing of "General"
// names the unnamed section "", shared with the lines before the first header. "[%General]" is the
// spelling for a section really called "General" and gives "General" with its case as written.
QString sectionName(QByteArrayView header) {
    qsizetype close = header.indexOf(']');
    if (close < 0) close = header.size();
    const QByteArrayView name = header.first(close).sliced(1).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0) return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0) return QString::fromLatin1(name.sliced(1));
    return unescapedKey(name);
}

// A lone backslash at the very end of the data escapes nothing; written back with a line
// break after it, it would join the next line.
QByteArray withoutDanglingBackslash(QByteArrayView text) {
    // Counts the trailing run of backslashes; only an odd count has an unpaired last one. For
    // example, three become two, which still read as one escaped backslash.
    qsizetype backslashes = 0;
    while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\') ++backslashes;
    return (backslashes % 2 == 1 ? text.chopped(1) : text).toByteArray();
}

// Recognizes the typed forms that text reports as none: exactly "@Invalid()", or one of these
// prefixes with a closing ')'.
bool startsTyped(const QString& text) {
    static constexpr std::array<const char*, 6> prefixes{"@ByteArray(", "@Variant(", "@DateTime(",
                                                         "@Rect(",      "@Size(",    "@Point("};
    if (!text.endsWith(QLatin1Char(')'))) return false;
    if (text == QLatin1String("@Invalid()")) return true;
    for (const char* prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix))) return true;
    return false;
}

}  // namespace

// A section name can occur more than once (the pre-header block and [General], or a repeated
// header). found keeps being overwritten, so the last copy in file order wins. The pointer points
// into the vectors and stays valid only until the document changes.
const QByteArray* SettingsIniDocument::rawValue(const QString& section, const QString& key) const {
    const QByteArray* found = nullptr;
    for (const auto& s : sections) {
        if (s.name != section) continue;
        for (const auto& line : s.lines)
            if (line.key == key) found = &line.raw;
    }
    return found;
}

// Finds the copy by the same rule as rawValue, so the value replaced is the one that was read.
void SettingsIniDocument::setRawValue(const QString& section, const QString& key, QByteArray raw) {
    Line* last = nullptr;
    for (auto& s : sections) {
        if (s.name != section) continue;
        for (auto& line : s.lines)
            if (line.key == key) last = &line;
    }
    if (last) {
        last->raw = std::move(raw);
        // The copies before it were never in effect.
        for (auto& s : sections) {
            if (s.name != section) continue;
            // Copies are matched by address, so only the last one survives, now holding the new
            // raw text.
            std::erase_if(s.lines, [&](const Line& line) { return line.key == key && &line != last; });
        }
        return;
    }
    Section* target = nullptr;
    // The last matching section takes a new key; for the unnamed section "" the header-less block
    // before the first header also qualifies.
    for (auto& s : sections)
        if (s.name == section && (!s.header.isEmpty() || section.isEmpty())) target = &s;
    if (!target) {
        QByteArray header = section.isEmpty() ? QByteArray("General") : SettingsIniFormat::encodedKey(section);
        // A section named "general" in any case is written as "[%general]", which sectionName
        // reads back as "general" rather than as the unnamed section.
        if (header.compare("general", Qt::CaseInsensitive) == 0) header.prepend('%');
        sections.push_back({section, '[' + header + ']', {}});
        target = &sections.back();
    }
    target->lines.push_back({key, SettingsIniFormat::encodedKey(key), std::move(raw), {}});
}

// Drops every copy of the key in every section of that name.
bool SettingsIniDocument::remove(const QString& section, const QString& key) {
    bool removed = false;
    for (auto& s : sections) {
        if (s.name != section) continue;
        removed |= std::erase_if(s.lines, [&](const Line& line) { return line.key == key; }) > 0;
    }
    return removed;
}

namespace SettingsIniFormat {

SettingsIniDocument parse(QByteArrayView bytes) {
    // Skips a UTF-8 byte order mark. The empty first section then collects any lines before the
    // first header.
    if (bytes.startsWith("\xef\xbb\xbf")) bytes = bytes.sliced(3);
    SettingsIniDocument document;
    document.sections.push_back({});
    qsizetype pos = 0;
    LogicalLine logical;
    while (true) {
        // The end of the previous logical line tells whether a comment shares its physical line.
        const qsizetype previousEnd = pos;
        if (!nextLine(bytes, pos, logical)) break;
        if (logical.comment) {
            // Kept where it stood: on a line of its own, or after what it comments on.
            const QByteArray comment = bytes.sliced(logical.start, logical.length).toByteArray();
            const QByteArrayView between = bytes.sliced(previousEnd, logical.start - previousEnd);
            // Trailing means no line break lies between the previous line's end and the ';'. For
            // "a=1 ;x" the gap is empty, so ";x" becomes the comment of key a. On a non-setting
            // line it is appended to the raw text, and on a header with no lines yet to the
            // header.
            const bool trailing = previousEnd > 0 && !between.contains('\n') && !between.contains('\r');
            auto& section = document.sections.back();
            if (trailing && section.lines.empty() && !section.header.isEmpty())
                section.header += comment;
            else if (trailing && !section.lines.empty() && section.lines.back().key)
                section.lines.back().comment = comment;
            else if (trailing && !section.lines.empty())
                section.lines.back().raw += comment;
            else
                section.lines.push_back({std::nullopt, {}, comment, {}});
            continue;
        }
        // The raw text keeps the blanks before an unquoted ';', which serialize later relies on to
        // separate the comment.
        QByteArray text = withoutDanglingBackslash(bytes.sliced(logical.start, logical.length));
        // Closed, the quote keeps meaning the same and leaves what follows it alone.
        if (logical.openQuote) text += '"';
        // The whole line, including any text after ']', is kept as the header so it is written
        // back unchanged.
        if (text.startsWith('[')) {
            document.sections.push_back({sectionName(text), text, {}});
            continue;
        }
        auto& lines = document.sections.back().lines;
        if (logical.equals < 0) {
            lines.push_back({std::nullopt, {}, std::move(text), {}});
            continue;
        }
        // Converted to an offset within text; the key is trimmed but the value keeps its blanks,
        // which text handles.
        const qsizetype equals = logical.equals - logical.start;
        const QByteArray rawKey = text.first(equals).trimmed();
        lines.push_back({unescapedKey(rawKey), rawKey, text.sliced(equals + 1), {}});
    }
    return document;
}

// The empty header-less first section is skipped when it has no lines, so an output never starts
// with a blank line.
QByteArray serialize(const SettingsIniDocument& document) {
    QByteArray out;
    for (const auto& section : document.sections) {
        if (section.header.isEmpty() && section.lines.empty()) continue;
        // A blank line between sections, as QSettings writes them.
        if (!out.isEmpty()) out += '\n';
        if (!section.header.isEmpty()) out += section.header + '\n';
        for (const auto& line : section.lines) {
            if (line.key) out += line.rawKey + '=';
            out += line.raw;
            if (!line.comment.isEmpty()) {
                // A space is added only when the value does not already end in one. Parsed values
                // usually do, but a value set by setRawValue, such as "2", does not.
                if (!line.raw.isEmpty() && !line.raw.endsWith(' ') && !line.raw.endsWith('\t')) out += ' ';
                out += line.comment;
            }
            out += '\n';
        }
    }
    return out;
}

// Decodes a raw value the way QSettings reads a single string. It returns none as soon as an
// unquoted comma shows a list, or when the result is a typed form.
std::optional<QString> text(QByteArrayView raw) {
    QString result;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype keep = 0;  // trailing blanks before here are part of the text
    qsizetype i = 0;
    const qsizetype size = raw.size();
    const auto skipBlanks = [&] {
        while (i < size && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    };
    skipBlanks();
    while (i < size) {
        const char c = raw[i];
        if (c == '\\') {
            ++i;
            // A backslash at the very end of the value adds nothing.
            if (i >= size) break;
            const char e = raw[i++];
            switch (e) {
                case 'a': result += QLatin1Char('\a'); break;
                case 'b': result += QLatin1Char('\b'); break;
                case 'f': result += QLatin1Char('\f'); break;
                case 'n': result += QLatin1Char('\n'); break;
                case 'r': result += QLatin1Char('\r'); break;
                case 't': result += QLatin1Char('\t'); break;
                case 'v': result += QLatin1Char('\v'); break;
                case '"': case '?': case '\'': case '\\': result += QLatin1Char(e); break;
                case 'x': {
                    // "\x" with no hex digit after it adds nothing; digits accumulate as many as
                    // follow, wrapping at 16 bits.
                    if (i >= size || hexValue(raw[i]) < 0) break;
                    char16_t value = 0;
                    while (i < size && hexValue(raw[i]) >= 0) value = char16_t(value * 16 + hexValue(raw[i++]));
                    result += QChar(value);
                    break;
                }
                case '\n': case '\r':
                    // A line continued on the next one.
                    if (i < size && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e) ++i;
                    break;
                default:
                    if (octalValue(e) >= 0) {
                        char16_t value = char16_t(octalValue(e));
                        while (i < size && octalValue(raw[i]) >= 0) value = char16_t(value * 8 + octalValue(raw[i++]));
                        result += QChar(value);
                    }
                    // Any other escaped character is dropped.
                    break;
            }
            // Characters produced by escapes are never trimmed as trailing blanks, so "a\t" keeps
            // its tab.
            keep = result.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks after a closing quote are dropped, and everything up to here is protected
                // from trimming.
                skipBlanks();
                keep = result.size();
            }
        } else if (c == ',' && !inQuotes) {
            return std::nullopt;  // a list
        } else {
            // A plain run stops at the next backslash, quote or comma and is decoded as UTF-8 in
            // one piece, so multibyte characters stay whole.
            qsizetype j = i + 1;
            while (j < size && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') ++j;
            result += QString::fromUtf8(raw.sliced(i, j - i));
            i = j;
        }
    }
    // Trailing blanks are trimmed only when no quote appeared anywhere in the value.
    if (!quoted) {
        qsizetype end = result.size();
        while (end > keep && (result[end - 1] == QLatin1Char(' ') || result[end - 1] == QLatin1Char('\t'))) --end;
        result.truncate(end);
    }
    // "@String(x)" gives x, and "@@x" gives "@x", the escape encodedText writes for a text
    // starting with '@'.
    if (result.startsWith(QLatin1Char('@'))) {
        if (result.startsWith(QLatin1String("@String(")) && result.endsWith(QLatin1Char(')')))
            return result.sliced(8).chopped(1);
        if (startsTyped(result)) return std::nullopt;
        if (result.startsWith(QLatin1String("@@"))) result.remove(0, 1);
    }
    return result;
}

QByteArray encodedText(const QString& text) {
    // A text with a NUL in it is marked as a text, as is one starting with '@' (which would
    // read as a typed value).
    const QString value = text.contains(QChar(u'\0'))          ? QLatin1String("@String(") + text + QLatin1Char(')')
                          : text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text
                                                              : text;
    QByteArray out;
    bool needsQuotes = false;
    bool escapeHexDigit = false;  // after a numeric escape, which a hex digit would extend
    QString wide;
    const auto flushWide = [&] {
        out += wide.toUtf8();
        wide.clear();
    };
    for (const QChar qc : value) {
        const char16_t c = qc.unicode();
        // Characters from 0x7F up are gathered and written as UTF-8; the run is flushed before the
        // next ASCII character.
        if (c >= 0x7F) {
            wide += qc;
            escapeHexDigit = false;
            continue;
        }
        flushWide();
        if (c == ';' || c == ',' || c == '=') needsQuotes = true;
        // The reader's "\x" and octal escapes would absorb a following hex digit, so such a digit
        // is escaped too. For example, U+0001 then 'a' becomes "\\x1\\x61", and the flag stays set
        // for further digits.
        if (escapeHexDigit && hexValue(char(c)) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
            case '\0': out += "\\0"; escapeHexDigit = true; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c <= 0x1F) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeHexDigit = true;
                } else {
                    out += char(c);
                }
        }
    }
    flushWide();
    // Quotes are added for ';', ',' or '=' and for leading or trailing spaces. For example "a;b"
    // is written as "\"a;b\"".
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' ')) out = '"' + out + '"';
    return out;
}

// '/' becomes a backslash, and letters, digits, '_', '-' and '.' are kept. Every other UTF-16 unit
// becomes "%XX" up to 0xFF, otherwise "%UXXXX", in uppercase hex. For example "a b/é" gives
// "a%20b\\%E9".
QByteArray encodedKey(const QString& key) {
    static constexpr char digits[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += digits[c / 16];
            out += digits[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
        }
    }
    return out;
}

}  // namespace SettingsIniFormat

}  // namespace quaylight
