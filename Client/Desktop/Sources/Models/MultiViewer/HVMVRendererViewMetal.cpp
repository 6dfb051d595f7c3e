/*
 * Answers initialisation with an error report to the viewer, if one is given, and resolves casts
 * to the object's different bases.
 */
#include "Client/Desktop/Sources/Models/MultiViewer/HVMVRendererViewMetal.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "RizuDuvadudova/YString.h"

const YClassName HVMVRendererViewMetal::kClassName = "HVMVRendererViewMetal";

void* HVMVRendererViewMetal::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The result is a void pointer, so the interface subobject's address must be chosen before the
    // type is lost.
    if (name == MHVMVRendererView::kClassName || name == MObject::kClassName)
        return const_cast<MHVMVRendererView*>(static_cast<const MHVMVRendererView*>(this));
    return YObject::cast(name);
}

void HVMVRendererViewMetal::initWithFrame(YRect, YDictionary*, HVMVCocoaViewer* viewer)
{
    if (viewer) viewer->rendererInitError(YString::stringWithUTF8String("Metal is not supported"));
}
