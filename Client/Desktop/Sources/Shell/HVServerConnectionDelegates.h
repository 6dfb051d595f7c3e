#pragma once
// The two delegates of a server connection (in the program the dispatcher is both): the one told
// of the session's events and the one asked the questions of setting up. The objects behind them
// are kept alive for as long as the connection has them.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class MHVServerConnectionDelegate;
class MHVServerConnectionInitDelegate;

class HVServerConnectionDelegates {
public:
    // Either may be null: nothing is then told or asked.
    HVServerConnectionDelegates(MHVServerConnectionDelegate* connection, MHVServerConnectionInitDelegate* init);
    ~HVServerConnectionDelegates();

    MHVServerConnectionDelegate* connection() const { return connection_; }
    MHVServerConnectionInitDelegate* init() const { return init_; }

private:
    YSmartPtr<YObject> connectionObject_;
    MHVServerConnectionDelegate* connection_ = nullptr;
    YSmartPtr<YObject> initObject_;
    MHVServerConnectionInitDelegate* init_ = nullptr;
};
