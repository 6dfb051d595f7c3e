/*
 * Turns the stored credentials into the answer to a challenge and keeps the token from the result.
 * Each response gets a new authenticator.
 */
#include "Engine/HVP/Client/HVPClientImplAuth.h"

#include "RizuDuvadudova/YMutableData.h"

#include <cstring>

namespace {

YSmartPtr<YData> HVPClientImplAuthUTF8(const YString* text)
{
    // Null text stays null, while empty text becomes data of length 0. The length counts UTF-8
    // bytes, not characters.
    if (!text) return nullptr;
    const char* utf8 = text->UTF8String();
    return YData::dataWithBytes(utf8, std::strlen(utf8));
}

} // namespace

bool HVPClientImplAuth::isKnownType(int32_t type)
{
    // The range test comes first, then the gaps in it: 7 is within 0 to 9 but refused, 10 fails
    // the range.
    return !(type < 0 || type > 9 || type == 1 || type == 4 || type == 7);
}

int32_t HVPClientImplAuth::setCredentials(const HVPClientAuthCredentials* credentials)
{
    credentials_ = credentials->credentialsCopy();
    return credentials_->type;
}

void HVPClientImplAuth::respond(const HVPC_AuthChallenge& challenge, HVPC_AuthResponse* response)
{
    YSmartPtr<YData> login;
    YSmartPtr<YData> secret;
    // For a token the login stays null; without credentials both values do.
    if (credentials_ && credentials_->type == kTokenType) {
        secret = credentials_->token;
    } else if (credentials_) {
        login = HVPClientImplAuthUTF8(credentials_->login.get());
        secret = HVPClientImplAuthUTF8(credentials_->secret.get());
    }
    authenticator_ = YMake<HVPClientAuthDH2>();
    YSmartPtr<YMutableData> data = YMutableData::data();
    authenticator_->computeResponse(challenge, login.get(), secret.get(), data.get());
    const uint8_t* out = static_cast<const uint8_t*>(data->bytes());
    // Replaces what the response held, so empty data clears it.
    response->bytes.assign(out, out + data->length());
}

void HVPClientImplAuth::keepToken(const HVPC_AuthResult& result)
{
    if (result.hasToken) token_ = YData::dataWithBytes(result.token.data(), result.token.size());
}
