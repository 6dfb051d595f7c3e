#pragma once
// The abstract stage that takes samples of one type and gives samples of another: the base of
// every codec and converter. Its life: setInputType, optionally outputTypes and setOutputType,
// then for each input putSample and pullSample until null; at the end flush and pull the rest.
// Each implementation provides the six operations of the two interfaces.

#include "ZoduDideruz/Media/MMediaDest.h"
#include "ZoduDideruz/Media/MMediaSourcePull.h"

#include "RizuDuvadudova/YObject.h"

class YMediaTransform : public YObject, public MMediaDest, public MMediaSourcePull {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;

    // Finishes pending work so every output can be pulled; the base answers -7.
    virtual YResult flush();
    // The implementation's codec name; the base has none.
    virtual YSmartPtr<YString> name() const;

protected:
    YMediaTransform() = default;
};
