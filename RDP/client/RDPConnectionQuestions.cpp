/*
 * Keeps a certificate acceptance as a one-shot flag: a new certificate question clears it, a
 * timely answer sets it, and the reader uses it up.
 */
#include "RDP/client/RDPConnectionQuestions.h"

void RDPConnectionQuestions::ask(Question question)
{
    if (question == Question::kCertificate) certificateAccepted_ = false;
    pending_[index(question)] = true;
}

bool RDPConnectionQuestions::acceptCertificate()
{
    if (!isPending(Question::kCertificate)) return false;
    certificateAccepted_ = true;
    answer(Question::kCertificate);
    return true;
}

bool RDPConnectionQuestions::takeCertificateAccepted()
{
    const bool accepted = certificateAccepted_;
    certificateAccepted_ = false;
    return accepted;
}
