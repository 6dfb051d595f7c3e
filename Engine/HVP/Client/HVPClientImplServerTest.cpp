// What the client core learned of the agent, on its own: a session choice only from an agent that
// takes both the list request and the select, the sessions of a list however it is broken, and the
// first session's ID.

#include "Engine/HVP/Client/HVPClientImplServer.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HVPClientImplServer, SessionsAreChosenOnlyWithBothMessages)
{
    struct Case {
        std::vector<int64_t> types;
        bool selects;
    };
    const Case cases[] = {{{}, false},
                          {{kHVPCSessionListRequest}, false},
                          {{kHVPCSessionSelect}, false},
                          {{kHVPCRelayRequest, kHVPCSessionSelect, kHVPCSessionListRequest}, true}};
    for (const Case& entry : cases) {
        HVPClientImplServer server;
        HVPC_ServerInfo info;
        info.messageTypes = entry.types;
        server.setInfo(info);
        EXPECT_EQ(server.selectsSessions(), entry.selects) << entry.types.size() << " types";
    }
}

TEST(HVPClientImplServer, TheSessionsOfAListAndTheFirstOnesID)
{
    HVPClientImplServer server;
    EXPECT_EQ(server.sessions(), nullptr) << "no list yet";

    HVPC_SessionList list;
    list.sessionList = YMutableDictionary::dictionary();
    server.setSessionList(list);
    EXPECT_EQ(server.sessions(), nullptr) << "a list without sessions";

    YSmartPtr<YMutableArray> sessions = YMutableArray::array();
    YSmartPtr<YMutableDictionary> first = YMutableDictionary::dictionary();
    first->setObjectForKey(YStr("s-1").get(), YStr("sessionID").get());
    sessions->addObject(first.get());
    sessions->addObject(YMutableDictionary::dictionary().get());
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(sessions.get(), YStr("sessions").get());
    list.sessionList = dictionary;
    server.setSessionList(list);
    ASSERT_NE(server.sessions(), nullptr);
    EXPECT_EQ(server.sessions()->count(), 2u);
    EXPECT_EQ(YUTF8OrEmpty(HVPClientImplServer::firstSessionID(server.sessions().get()).get()),
              std::string("s-1"));

    struct Case {
        const char* what;
        YSmartPtr<YObject> session;
    };
    const Case cases[] = {{"a session without an ID", YMutableDictionary::dictionary()},
                          {"a session that is no dictionary", YNumber::numberWithInt(7)}};
    for (const Case& entry : cases) {
        YSmartPtr<YMutableArray> one = YMutableArray::arrayWithObject(entry.session.get());
        EXPECT_EQ(HVPClientImplServer::firstSessionID(one.get()), nullptr) << entry.what;
    }
}
