#pragma once
// The desktop portal's settings interface on the session bus, as far as the appearance needs it:
// reads "org.freedesktop.appearance" "color-scheme" (a short, bounded call whose answer comes
// later, on the main loop) and hears the portal's SettingChanged signal for that key.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class HVQtPortalSettings : public QObject {
    Q_OBJECT
public:
    // What the portal said: whether it answered at all, and the scheme when it was a number.
    struct ColorScheme {
        bool answered = false;
        std::optional<uint32_t> value;
    };
    using Listener = std::function<void(ColorScheme)>;
    using Reader = std::function<void(ColorScheme)>;

    static constexpr int kTimeoutMilliseconds = 500;

    explicit HVQtPortalSettings(QDBusConnection bus);

    // A portal that is not there (no bus, nobody owning the name, no reply in time) has not
    // answered; one that holds no such key (its NotFound error, or an empty reply) has answered
    // without a value. Returns at once; `done` is called on this object's thread once the portal
    // answered or the time-out passed, and never after this object is gone.
    void readColorScheme(Reader done);
    // Subscribes to the portal's changes of the colour scheme; false when the bus refused.
    bool listen(Listener listener);

private slots:
    void settingChanged(const QString& space, const QString& key, const QDBusVariant& value);

private:
    static ColorScheme schemeOf(const QDBusMessage& reply);
    static std::optional<uint32_t> schemeFrom(QVariant value);

    QDBusConnection bus_;
    Listener listener_;
};
