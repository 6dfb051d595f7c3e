/*
 * Supplies dragged files to an X11 drop target on demand, either by direct save or as a list of
 * URIs. The calls have an order: announce writes the file name on the source window after the drag
 * has begun, retrieveData then answers the target's requests, and withdraw or the destructor
 * removes the property. The window found by announce is kept in window_ and serves the later
 * steps. Without an X connection the property steps do nothing.
 */
#include "Client/Desktop/Sources/Qt/HVQtPromisedFilesData.h"

#include "RizuDuvadudova/YLog.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char* const kHVQtPromisedFilesDataTag = "QtPromisedFiles";
// A file URI is a path: more than this is no answer a target gives.
constexpr uint32_t kLongestURIWords = 16384;

xcb_connection_t* promisedConnection()
{
    // Null without an application or on a platform other than X11; callers have to test for it.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t promisedAtom(xcb_connection_t* connection, const char* name)
{
    // The zero lets the server create a name it doesn't know yet. The reply is allocated by xcb
    // and belongs to the caller, hence the free, which accepts null.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// Runs the event loop until the predicate holds or the time passes, looking every 20 ms.
bool promisedWait(const std::function<bool()>& done, double seconds)
{
    if (done()) return true;
    // The deadline is looked at only on a tick, so the wait can run over: 0.05 seconds is 50 ms,
    // and the loop ends at about 60 ms, on the third tick.
    QDeadlineTimer deadline(qint64(seconds * 1000));
    QEventLoop loop;
    QTimer tick;
    bool held = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        held = done();
        if (held || deadline.hasExpired()) loop.quit();
    });
    tick.start(20);
    loop.exec();
    return held;
}

} // namespace

HVQtPromisedFilesData::HVQtPromisedFilesData(HVPromisedFiles* promise) : promise_(promise) {}

HVQtPromisedFilesData::~HVQtPromisedFilesData() { withdraw(); }

QStringList HVQtPromisedFilesData::formats() const
{
    return {QString::fromLatin1(kDirectSaveType), QString::fromLatin1(kURIListType)};
}

bool HVQtPromisedFilesData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

uint32_t HVQtPromisedFilesData::selectionOwner()
{
    xcb_connection_t* connection = promisedConnection();
    if (!connection) return 0;
    const xcb_atom_t selection = promisedAtom(connection, "XdndSelection");
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const uint32_t owner = reply ? reply->owner : 0;
    std::free(reply);
    return owner;
}

void HVQtPromisedFilesData::announce()
{
    xcb_connection_t* connection = promisedConnection();
    window_ = selectionOwner();
    YLog(kHVQtPromisedFilesDataTag, this, kYLogLevelDebug, "drag source window %u.", unsigned(window_));
    if (!connection || !window_ || !promise_ || !promise_->suggestedName()) return;
    const char* name = promise_->suggestedName()->UTF8String();
    if (!name) return;
    // Format 8 counts the length in bytes, and the closing NUL is left out.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window_, promisedAtom(connection, kDirectSaveType),
                        promisedAtom(connection, "text/plain"), 8, uint32_t(std::strlen(name)), name);
    xcb_flush(connection);
}

void HVQtPromisedFilesData::withdraw()
{
    xcb_connection_t* connection = promisedConnection();
    if (!connection || !window_) return;
    xcb_delete_property(connection, window_, promisedAtom(connection, kDirectSaveType));
    xcb_flush(connection);
    // A second call, such as the destructor's, then finds no window and returns.
    window_ = 0;
}

std::string HVQtPromisedFilesData::readProperty(uint32_t window)
{
    xcb_connection_t* connection = promisedConnection();
    if (!connection || !window) return "";
    // The length is asked for in four-byte units, so 16384 allows 65536 bytes.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, promisedAtom(connection, kDirectSaveType), XCB_GET_PROPERTY_TYPE_ANY, 0,
                         kLongestURIWords),
        nullptr);
    std::string value;
    // Bytes left over mean a longer value; it is treated as empty, not cut short. A missing
    // property has format 0 and ends up empty as well.
    if (reply && reply->format == 8 && reply->bytes_after == 0)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    // A target may end the URI with a NUL or a line break.
    while (!value.empty() && (value.back() == '\0' || value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

QByteArray HVQtPromisedFilesData::directSaveAnswer() const
{
    const std::string uri = readProperty(window_ ? window_ : selectionOwner());
    const char answer = promise_ ? promise_->directSave(uri) : 'E';
    YLog(kHVQtPromisedFilesDataTag, this, kYLogLevelDebug, "direct save to %s: %c.", uri.c_str(), answer);
    return QByteArray(1, answer);
}

QByteArray HVQtPromisedFilesData::uriList() const
{
    if (!promise_) return {};
    YSmartPtr<YData> list = promise_->uriList(HVPromisedFiles::defaultPrivateRoot(), promisedWait);
    if (!list || list->length() == 0) return {};
    // Copies the bytes, because list lets go of its reference on return.
    return QByteArray(static_cast<const char*>(list->bytes()), qsizetype(list->length()));
}

QVariant HVQtPromisedFilesData::retrieveData(const QString& mimeType, QMetaType type) const
{
    (void)type;
    if (mimeType == QLatin1String(kDirectSaveType)) return directSaveAnswer();
    if (mimeType == QLatin1String(kURIListType)) return uriList();
    return {};
}
