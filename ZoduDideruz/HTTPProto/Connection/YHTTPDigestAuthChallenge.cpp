#include "ZoduDideruz/HTTPProto/Connection/YHTTPDigestAuthChallenge.h"

#include "ZoduDideruz/Digest/YMD5.h"

#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

#include <cctype>
#include <mutex>
#include <string>
#include <vector>

const YClassName YHTTPDigestAuthChallenge::kClassName = "YHTTPDigestAuthChallenge";

namespace {

const char* const kYHTTPDigestAuthChallengeTag = "YHTTPDigestAuthChallenge";

std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string md5(const std::string& text)
{
    YSmartPtr<YMutableString> digest =
        YMD5::hexDigestOfString(YString::stringWithUTF8String(text.c_str()), false);
    return digest ? digest->UTF8String() : std::string();
}

std::string utf8(const YString* text)
{
    return text ? text->UTF8String() : std::string();
}

std::string lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

YHTTPDigestAuthChallenge::YHTTPDigestAuthChallenge(YHTTPProtectionSpace* space, const YString* realm,
                                                   const YString* qop, const YString* nonce,
                                                   const YString* algorithm)
    : YHTTPAuthChallenge(space), realm_(const_cast<YString*>(realm)), qop_(const_cast<YString*>(qop)),
      nonce_(const_cast<YString*>(nonce)), algorithm_(const_cast<YString*>(algorithm))
{
}

void* YHTTPDigestAuthChallenge::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YHTTPAuthChallenge::cast(name);
}

int32_t YHTTPDigestAuthChallenge::nonceCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return nonceCount_;
}

YSmartPtr<YMutableDictionary> YHTTPDigestAuthChallenge::parseChallengeParameters(const YString* fieldValue)
{
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    const std::string value = utf8(fieldValue);
    if (value.size() <= 6) return parameters;
    const std::string rest = trimmed(value.substr(6));
    const char separator = rest.find(',') != std::string::npos ? ',' : ' ';
    for (const std::string& part : split(rest, separator)) {
        const size_t equals = part.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = trimmed(part.substr(0, equals));
        std::string item = part.substr(equals + 1);
        if (item.size() >= 3 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
        parameters->setObjectForKey(YString::stringWithUTF8String(item.c_str()),
                                    YString::stringWithUTF8String(name.c_str()));
    }
    return parameters;
}

YResult YHTTPDigestAuthChallenge::authorizationHeader(const YString* method, const YString* uri,
                                                      const YHTTPCredential* credential,
                                                      YSmartPtr<YString>* headerOut)
{
    if (!realm_ || !nonce_ || !credential || !credential->user() || !credential->password() || !headerOut)
        return kYResultFail;
    YSmartPtr<YGUID> guid = YGUID::guid();
    if (!guid) return kYResultFail;
    const std::string cnonce = utf8(guid->string());
    const std::string realm = utf8(realm_);
    const std::string nonce = utf8(nonce_);
    std::string ha1 = md5(utf8(credential->user()) + ":" + realm + ":" + utf8(credential->password()));
    if (algorithm_) {
        const std::string algorithm = lower(utf8(algorithm_));
        if (algorithm == "md5-sess") {
            ha1 = md5(ha1 + ":" + nonce + ":" + cnonce);
        } else if (algorithm != "md5") {
            YLog(kYHTTPDigestAuthChallengeTag, this, kYLogLevelDebug, "not implemented hash algorithm \"%s\".", algorithm_->UTF8String());
            return kYResultFail;
        }
    }
    if (qop_ && utf8(qop_) != "auth") {
        YLog(kYHTTPDigestAuthChallengeTag, this, kYLogLevelDebug, "ha2 for qop \"%s\" is not implemented.", qop_->UTF8String());
        return kYResultFail;
    }
    const std::string ha2 = md5(utf8(method) + ":" + utf8(uri));
    std::lock_guard<YMutexInline> lock(mutex_);
    char count[16];
    snprintf(count, sizeof count, "%08x", static_cast<unsigned>(nonceCount_));
    std::string value = "Digest username=\"" + utf8(credential->user()) + "\", realm=\"" + realm +
                        "\", nonce=\"" + nonce + "\", uri=\"" + utf8(uri) + "\"";
    if (qop_) {
        const std::string response = md5(ha1 + ":" + nonce + ":" + count + ":" + cnonce + ":auth:" + ha2);
        value += ", cnonce=\"" + cnonce + "\", nc=" + count + ", qop=\"auth\", response=\"" + response + "\"";
    } else {
        value += ", response=\"" + md5(ha1 + ":" + nonce + ":" + ha2) + "\"";
    }
    *headerOut = YString::stringWithUTF8String(value.c_str());
    ++nonceCount_;
    return kYResultOK;
}
