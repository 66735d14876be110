#include "ombix/base/exception.h"

#include <QStringList>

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

/// A parameter often comes from outside: a file's bytes, a host's text. Shown as it is, its control characters could
/// drive a terminal, and a whole file would bury the message.
QString shown(const QString& parameter) {
    constexpr qsizetype kMaxShownUnits = 1000;
    const bool isLong = parameter.size() > kMaxShownUnits;
    qsizetype length = isLong ? kMaxShownUnits : parameter.size();
    if (isLong && parameter[length - 1].isHighSurrogate()) {
        --length;
    }
    QString text;
    text.reserve(length);
    for (const QChar unit : QStringView(parameter).first(length)) {
        if (unit.category() == QChar::Other_Control && unit != u'\n' && unit != u'\t') {
            text += QStringLiteral("\\x") + QString::number(unit.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            text += unit;
        }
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
