#pragma once
// The MIME data of a drag of promised files on X11: it offers "XdndDirectSave0" and
// "text/uri-list" and produces either only when a drop target asks. For direct save it names the
// suggested file in the property XdndDirectSave0 of the drag's source window (the owner of the
// XdndSelection) once the drag runs, reads the file URI the target wrote there when the target
// converts that type, and answers the promise's "S", "F" or "E"; the list waits, running the
// event loop, until the files have arrived in the private folder. The property goes with the
// drag.

#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"

#include <QMimeData>

#include <cstdint>
#include <string>

class HVQtPromisedFilesData : public QMimeData {
public:
    static constexpr const char* kDirectSaveType = "XdndDirectSave0";
    static constexpr const char* kURIListType = "text/uri-list";

    explicit HVQtPromisedFilesData(HVPromisedFiles* promise);
    ~HVQtPromisedFilesData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // Names the suggested file on the drag's source window; call once the drag has begun.
    void announce();
    // Takes the property off the source window again.
    void withdraw();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QByteArray directSaveAnswer() const;
    QByteArray uriList() const;
    // The window that owns the XdndSelection now, 0 without an X connection.
    static uint32_t selectionOwner();
    static std::string readProperty(uint32_t window);

    YSmartPtr<HVPromisedFiles> promise_;
    uint32_t window_ = 0;
};
