#include "ZoduDideruz/AppServices/CrashReport/YmMultipartForm.h"

std::string ymMultipartFormBody(const YmFormFields* fields, const char* boundary)
{
    std::string body;
    if (!fields || !boundary || !*boundary)
        return body;
    for (const auto& [name, value] : *fields) {
        body += "--";
        body += boundary;
        body += "\r\nContent-Disposition: form-data; name=\"";
        body += name;
        body += "\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
        body += value;
        body += "\r\n";
    }
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}
