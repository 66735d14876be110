#include "ombix/base/exception.h"

#include <QStringList>
#include <utility>

namespace Ombix {

struct ExceptionData : QSharedData {
    QStringList parameters;
    QString templ;
    QByteArray message;  // kept up to date, so that what() never allocates
    Exception cause;
};

namespace {

// Markers inside a parameter are filled by the later ones, so hostile text could square the size of a message.
constexpr qsizetype kMaxRepeatedUnits = qsizetype{1} << 16;

qsizetype countMarkers(const QString& text) {
    qsizetype markers = 0;
    for (qsizetype at = text.indexOf(u'%'); at >= 0; at = text.indexOf(u'%', at + 1)) {
        const qsizetype digit = at + 1 < text.size() && text[at + 1] == u'L' ? at + 2 : at + 1;
        if (digit < text.size() && text[digit] >= u'0' && text[digit] <= u'9') {
            ++markers;
        }
    }
    return markers;
}

/// Whether a character shows as itself. Controls could drive a terminal, and format characters, separators, lone
/// surrogates and unassigned code points hide or garble what follows them.
bool showsAsItself(char32_t point) {
    switch (QChar::category(point)) {
        case QChar::Other_Control:
            return point == u'\n' || point == u'\t';
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            return true;
    }
}

QString escaped(char32_t point) {
    const auto [prefix, digits] = point < 0x100     ? std::pair(u"\\x", 2)
                                  : point < 0x10000 ? std::pair(u"\\u", 4)
                                                    : std::pair(u"\\U", 8);
    return QString::fromUtf16(prefix) + QString::number(point, 16).toUpper().rightJustified(digits, u'0');
}

/// A parameter often comes from outside: a file's bytes, a host's text. It is shown as printable text, and cut so
/// that a whole file does not bury the message.
QString shown(const QString& parameter) {
    constexpr qsizetype kMaxShownUnits = 1000;
    const bool isLong = parameter.size() > kMaxShownUnits;
    qsizetype length = isLong ? kMaxShownUnits : parameter.size();
    if (isLong && parameter[length - 1].isHighSurrogate()) {
        --length;
    }
    QString text;
    text.reserve(length);
    for (qsizetype at = 0; at < length;) {
        const bool isPair = parameter[at].isHighSurrogate() && at + 1 < length && parameter[at + 1].isLowSurrogate();
        const qsizetype units = isPair ? 2 : 1;
        const char32_t point =
            isPair ? QChar::surrogateToUcs4(parameter[at], parameter[at + 1]) : parameter[at].unicode();
        text += showsAsItself(point) ? parameter.mid(at, units) : escaped(point);
        at += units;
    }
    return isLong ? text + QStringLiteral("...") : text;
}

QString format(QString text, const QStringList& parameters) {
    for (const QString& parameter : parameters) {
        // Without a marker QString::arg would complain on standard error.
        const qsizetype markers = countMarkers(text);
        if (markers == 0 || (markers - 1) * parameter.size() > kMaxRepeatedUnits) {
            break;
        }
        text = text.arg(parameter, 0, u' ');
    }
    return text;
}

}  // namespace

Exception::Exception() = default;
Exception::Exception(const Exception& other) = default;
Exception& Exception::operator=(const Exception& other) = default;
Exception::~Exception() = default;

Exception::Exception(const String& templ, const Exception& cause) : data_(new ExceptionData) {
    data_->templ = templ;
    data_->message = data_->templ.toLatin1();
    data_->cause = cause;
}

void Exception::addParam(const String& param) {
    if (!data_) {
        data_ = new ExceptionData;
    }
    data_->parameters.append(shown(param));
    data_->message = format(data_->templ, data_->parameters).toLatin1();
}

const char* Exception::what() const noexcept {
    return data_ ? data_->message.constData() : "";
}

String Exception::getMessage(const String& templ) const {
    return data_ ? format(!templ ? data_->templ : QString(templ), data_->parameters) : QString();
}

String Exception::getTemplate() const {
    return data_ ? data_->templ : QString();
}

Exception Exception::why() const {
    return data_ ? data_->cause : Exception();
}

Bounds_Error::Bounds_Error(std::int64_t value, std::int64_t maxValue)
    : Exception("Bounds Error: bad value = %1, max value = %2") {
    addParam(QString::number(value));
    addParam(QString::number(maxValue));
}

Corrupt_Error::Corrupt_Error(const String& description, std::int64_t position) : Exception("Corrupt Error: %1 at %2") {
    addParam(description);
    addParam(QString::number(position));
}

}  // namespace Ombix
