#pragma once
// The questions an RDP session asks the user interface and waits on: the credentials, the
// gateway's credentials, a certificate the system does not trust, the desktop size, the go-ahead
// to continue and the local work area. Each has a pending mark of its own, set before its event
// fires and cleared only by its answer (or at the end of its wait), so neither a spurious wake nor
// another question's answer ends it; only the certificate question's own answer accepts a
// certificate. The session fires the events and waits; its mutex guards this.

#include <array>
#include <cstddef>

class RDPConnectionQuestions {
public:
    enum class Question { kCredentials, kGatewayCredentials, kCertificate, kSize, kContinue, kWorkArea };

    // The question waits for its answer; asking about a certificate forgets an earlier acceptance.
    void ask(Question question);
    bool isPending(Question question) const { return pending_[index(question)]; }
    // Its answer came, or its wait ended.
    void answer(Question question) { pending_[index(question)] = false; }
    // The user accepts the certificate asked about: only while that question waits (true then).
    bool acceptCertificate();
    // Whether the certificate asked about was accepted; the acceptance is used up.
    bool takeCertificateAccepted();
    // A new attempt: no certificate accepted.
    void reset() { certificateAccepted_ = false; }

private:
    static constexpr std::size_t kQuestionCount = 6;
    static std::size_t index(Question question) { return static_cast<std::size_t>(question); }

    std::array<bool, kQuestionCount> pending_{};
    bool certificateAccepted_ = false;
};
