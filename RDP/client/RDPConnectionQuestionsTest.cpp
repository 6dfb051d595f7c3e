// The RDP session's questions without a session: each answer clears its own question only, and a
// certificate is accepted only by an answer to the certificate question while it waits, once.

#include "RDP/client/RDPConnectionQuestions.h"

#include <gtest/gtest.h>

namespace {

using RDPConnectionQuestionsKind = RDPConnectionQuestions::Question;

constexpr RDPConnectionQuestionsKind kRDPConnectionQuestionsAll[] = {
    RDPConnectionQuestionsKind::kCredentials, RDPConnectionQuestionsKind::kGatewayCredentials,
    RDPConnectionQuestionsKind::kCertificate, RDPConnectionQuestionsKind::kSize,
    RDPConnectionQuestionsKind::kContinue,    RDPConnectionQuestionsKind::kWorkArea,
};

} // namespace

TEST(RDPConnectionQuestions, AnAnswerEndsOnlyItsOwnQuestion)
{
    for (RDPConnectionQuestionsKind answered : kRDPConnectionQuestionsAll) {
        SCOPED_TRACE(static_cast<int>(answered));
        RDPConnectionQuestions questions;
        for (RDPConnectionQuestionsKind asked : kRDPConnectionQuestionsAll)
            questions.ask(asked);
        questions.answer(answered);
        for (RDPConnectionQuestionsKind other : kRDPConnectionQuestionsAll)
            EXPECT_EQ(questions.isPending(other), other != answered) << static_cast<int>(other);
    }
}

TEST(RDPConnectionQuestions, ACertificateIsAcceptedOnlyWhileItsQuestionWaits)
{
    RDPConnectionQuestions questions;
    // Nothing asked: an acceptance is ignored and not kept for a later question.
    EXPECT_FALSE(questions.acceptCertificate());
    questions.ask(RDPConnectionQuestionsKind::kCertificate);
    EXPECT_FALSE(questions.takeCertificateAccepted());

    // Another question's answer accepts nothing.
    questions.ask(RDPConnectionQuestionsKind::kCredentials);
    questions.answer(RDPConnectionQuestionsKind::kCredentials);
    EXPECT_TRUE(questions.isPending(RDPConnectionQuestionsKind::kCertificate));
    EXPECT_FALSE(questions.takeCertificateAccepted());

    EXPECT_TRUE(questions.acceptCertificate());
    EXPECT_FALSE(questions.isPending(RDPConnectionQuestionsKind::kCertificate));
    EXPECT_FALSE(questions.acceptCertificate()) << "a second answer finds no question";
    EXPECT_TRUE(questions.takeCertificateAccepted());
    EXPECT_FALSE(questions.takeCertificateAccepted()) << "the acceptance is used up";
}

TEST(RDPConnectionQuestions, ANewQuestionOrAttemptForgetsAnAcceptance)
{
    RDPConnectionQuestions questions;
    questions.ask(RDPConnectionQuestionsKind::kCertificate);
    EXPECT_TRUE(questions.acceptCertificate());
    questions.ask(RDPConnectionQuestionsKind::kCertificate);
    EXPECT_FALSE(questions.takeCertificateAccepted());

    EXPECT_TRUE(questions.acceptCertificate());
    questions.reset();
    EXPECT_FALSE(questions.takeCertificateAccepted());
}
