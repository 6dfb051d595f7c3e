#pragma once
// What the graphics pipeline channel hands each read command to: the side that keeps surfaces
// and caches and draws. Each operation gives 0 or an error code, which becomes the PDU's result.

#include "RDP/channels/RDPGFXCommands.h"

#include "RizuDuvadudova/MObject.h"

class MRDPGFXClientContext : public MObject {
public:
    static const YClassName kClassName; // "MRDPGFXClientContext"
    virtual uint32_t ResetGraphics(const RDPGFXResetGraphics& pdu) = 0;
    virtual uint32_t StartFrame(const RDPGFXStartFrame& pdu) = 0;
    virtual uint32_t EndFrame(const RDPGFXEndFrame& pdu) = 0;
    virtual uint32_t SurfaceCommand(const RDPGFXSurfaceCommand& command) = 0;
    virtual uint32_t DeleteEncodingContext(const RDPGFXDeleteEncodingContext& pdu) = 0;
    virtual uint32_t CreateSurface(const RDPGFXCreateSurface& pdu) = 0;
    virtual uint32_t DeleteSurface(const RDPGFXDeleteSurface& pdu) = 0;
    virtual uint32_t SolidFill(const RDPGFXSolidFill& pdu) = 0;
    virtual uint32_t SurfaceToSurface(const RDPGFXSurfaceToSurface& pdu) = 0;
    virtual uint32_t SurfaceToCache(const RDPGFXSurfaceToCache& pdu) = 0;
    virtual uint32_t CacheToSurface(const RDPGFXCacheToSurface& pdu) = 0;
    virtual uint32_t CacheImportReply(const RDPGFXCacheImportReply& pdu) = 0;
    virtual uint32_t EvictCacheEntry(const RDPGFXEvictCacheEntry& pdu) = 0;
    virtual uint32_t MapSurfaceToOutput(const RDPGFXMapSurfaceToOutput& pdu) = 0;
    virtual uint32_t MapSurfaceToWindow(const RDPGFXMapSurfaceToWindow& pdu) = 0;

protected:
    MRDPGFXClientContext() = default;
    ~MRDPGFXClientContext() = default;
};
