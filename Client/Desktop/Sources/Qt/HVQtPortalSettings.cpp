/*
 * Asks the desktop portal for the colour scheme over D-Bus and passes on later changes. Both the
 * reply to a read and a change signal end in schemeFrom, which reduces the received variant to a
 * 32-bit number or nothing. The two paths are independent: listen itself delivers no starting
 * value, so a caller that needs one has to read as well.
 */
#include "Client/Desktop/Sources/Qt/HVQtPortalSettings.h"

#include "Client/Desktop/Sources/Qt/HVQtDBusCall.h"

#include <QDBusMessage>

namespace {

const char* const kService = "org.freedesktop.portal.Desktop";
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.Settings";
const char* const kNamespace = "org.freedesktop.appearance";
const char* const kKey = "color-scheme";
const char* const kNotFound = "org.freedesktop.portal.Error.NotFound";

} // namespace

HVQtPortalSettings::HVQtPortalSettings(QDBusConnection bus) : bus_(std::move(bus)) {}

void HVQtPortalSettings::readColorScheme(Reader done)
{
    if (!bus_.isConnected()) {
        // Without a bus the reader runs before this call returns, not later from the main loop.
        done({});
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Read");
    call << QString(kNamespace) << QString(kKey);
    HVQtDBusCall::send(bus_, call, kTimeoutMilliseconds, this,
                       [done = std::move(done)](const QDBusMessage& reply) { done(schemeOf(reply)); });
}

HVQtPortalSettings::ColorScheme HVQtPortalSettings::schemeOf(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorName() == kNotFound ? ColorScheme{true, std::nullopt} : ColorScheme{};
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    if (reply.arguments().isEmpty()) return {true, std::nullopt};
    return {true, schemeFrom(reply.arguments().first())};
}

bool HVQtPortalSettings::listen(Listener listener)
{
    // Stored before the signal is connected, and kept even when the bus refuses.
    listener_ = std::move(listener);
    return bus_.connect(kService, kPath, kInterface, "SettingChanged", this,
                        SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void HVQtPortalSettings::settingChanged(const QString& space, const QString& key, const QDBusVariant& value)
{
    // The signal is shared by all settings, so changes to other keys can arrive here too.
    if (space != kNamespace || key != kKey || !listener_) return;
    listener_({true, schemeFrom(value.variant())});
}

std::optional<uint32_t> HVQtPortalSettings::schemeFrom(QVariant value)
{
    // The first version of the interface wraps the value in a second variant.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A number of any integer type; text, even of digits, is no scheme.
    switch (value.userType()) {
    case QMetaType::UChar: case QMetaType::UShort: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::Int: case QMetaType::LongLong: {
        bool ok = false;
        qulonglong number = value.toULongLong(&ok);
        // A negative number wraps to a huge unsigned one and is dropped here: -1 becomes
        // 18446744073709551615. The largest value that passes is 4294967295.
        if (!ok || number > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(number);
    }
    default:
        return std::nullopt;
    }
}
