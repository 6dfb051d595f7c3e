// Input PDUs as the server receives them: a Python peer records the bytes of fast-path and
// slow-path events, plain and sealed with RC4 (plain and salted MAC) and FIPS.

#include "RDP/core/RdpInput.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpSecurity.h"

#include "RDP/core/RdpRecordedBytesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RdpInputTest : public halvane::test::rdp::RdpRecordedBytesTest {
protected:
    void withRc4(bool salted)
    {
        settings->useStandardSecurity = true;
        settings->encryptionMethod = kEncryptionMethod128Bit;
        std::free(settings->serverRandomBytes);
        settings->serverRandomBytes = static_cast<uint8_t*>(std::calloc(1, 32));
        settings->serverRandomSize = 32;
        uint8_t clientRandom[32] = {1, 2, 3};
        ASSERT_TRUE(rdp_security_establish_keys(clientRandom, core));
        ASSERT_TRUE(rdp_security_start_ciphers(core));
        core->security.saltedMacOn = salted;
    }

    rdpInputSender* input() { return core->input; }
};

TEST_F(RdpInputTest, FastPathEventsWithoutEncryption)
{
    settings->fastPathInputOn = true;
    const std::string bytes = received([&] {
        EXPECT_TRUE(input_key_by_scancode(input(), true, 0x1E));   // 'a' down
        EXPECT_TRUE(input_key_by_scancode(input(), false, 0x1E));  // 'a' up
        EXPECT_TRUE(input_key_by_scancode(input(), true, 0x11D));  // right Ctrl, extended
        EXPECT_TRUE(input_key_by_unicode(input(), 0x8000, 0x20AC)); // euro sign released
        EXPECT_TRUE(input_pointer_event(input(), 0x0800, 300, 200));
        EXPECT_TRUE(input_toggle_sync_event(input(), 2));
    });
    EXPECT_EQ(bytes, "048005" "001e"
                     "048005" "011e"
                     "048005" "021d"
                     "048006" "81ac20"
                     "04800a" "2000082c01c800"
                     "048004" "62");
}

TEST_F(RdpInputTest, SlowPathEventsAreInputDataPdus)
{
    settings->fastPathInputOn = false;
    const std::string bytes = received([&] {
        EXPECT_TRUE(input_key_by_scancode(input(), true, 0x11D));
        EXPECT_TRUE(input_key_by_unicode(input(), 0x8000, 0x41));
        EXPECT_TRUE(input_pointer_extended_event(input(), 0x8001, 5, 6));
    });
    // TPKT, X.224, MCS Send Data Request from 1007 on 1003, share control (type 0x17, source
    // 1007), share data (type 28), one event at time 0.
    const std::string head = "03000031" "02f080" "64000603eb708022" "22001700ef03" "ea03010000011000" "1c000000"
                             "01000000" "00000000";
    EXPECT_EQ(bytes, head + "0400" "0041" "1d00" "0000" + head + "0500" "0080" "4100" "0000" + head + "0280" "0180" "0500" "0600");
}

TEST_F(RdpInputTest, Rc4SealedFastPathMouseEventIsEighteenBytes)
{
    for (bool salted : {false, true}) {
        SCOPED_TRACE(salted);
        TearDown();
        SetUp();
        settings->fastPathInputOn = true;
        withRc4(salted);
        const std::string bytes = received([&] { EXPECT_TRUE(input_pointer_event(input(), 0x1000, 1, 2)); });
        ASSERT_EQ(bytes.size(), 36u) << bytes;
        EXPECT_EQ(bytes.substr(0, 6), salted ? "c48012" : "848012");
        EXPECT_NE(bytes.substr(22), "20001001000200") << "the event is encrypted";
    }
}

TEST_F(RdpInputTest, FipsPadsTheEventToWholeBlocks)
{
    settings->fastPathInputOn = true;
    withRc4(false);
    rdp_security_free_ciphers(&core->security);
    settings->encryptionMethod = kEncryptionMethodFips;
    ASSERT_TRUE(rdp_security_establish_keys(std::vector<uint8_t>(32, 7).data(), core));
    ASSERT_TRUE(rdp_security_start_ciphers(core));
    settings->fastPathInputOn = true; // the FIPS exchange turns it off; the sealing still holds
    const std::string bytes = received([&] { EXPECT_TRUE(input_key_by_scancode(input(), true, 0x10)); });
    // 3 header bytes, the FIPS information (length 0x10, version 1, padding 6), the signature and
    // one block of the two event bytes and their padding.
    ASSERT_EQ(bytes.size(), 2u * 23) << bytes;
    EXPECT_EQ(bytes.substr(0, 14), "84801710000106");
}

} // namespace
