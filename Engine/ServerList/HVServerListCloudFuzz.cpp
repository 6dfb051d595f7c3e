// Fuzzes the parsing of subsetting UIDs, which arrive from the recent-servers history and from
// file names that another device may have synchronised: no crash, no overread, and a UID that
// parses names its machine and offer again when made back, with a file name that stays in the
// folder.

#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YString> uid = YString::stringWithBytes(data, size, kYStringEncodingUTF8);
    YSmartPtr<YString> machine;
    YSmartPtr<HVServerInfoConnection> offer;
    if (HVServerList::parseSubsettingUID(uid, &machine, &offer) != 0) return 0;
    if (!machine || !offer || !HVServerList::isUsableUID(machine)) __builtin_trap();
    YSmartPtr<YString> made = HVServerList::makeSubsettingUID(machine, offer);
    YSmartPtr<YString> again;
    YSmartPtr<HVServerInfoConnection> offerAgain;
    if (!made || HVServerList::parseSubsettingUID(made, &again, &offerAgain) != 0) __builtin_trap();
    if (!again->isEqual(machine) || !offerAgain->connectionType()->isEqual(offer->connectionType())) __builtin_trap();
    // VESK UIDs drop their port; every other offer comes back whole.
    bool vesk = offer->connectionType()->compareCString("connectionTypeHVP", kYStringEncodingUTF8) == 0;
    if (!vesk && offerAgain->port() != offer->port()) __builtin_trap();
    YSmartPtr<YString> name = HVServerList::subsettingFileName(machine, offer);
    if (!name || !HVServerList::isUsableUID(name)) __builtin_trap();
    return 0;
}
