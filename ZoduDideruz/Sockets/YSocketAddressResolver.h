#pragma once
// Turns a host text (a name or a numeric address) into the addresses to try: blocking the
// caller, or on a worker thread named "YSocketAddressResolver" that tells the listeners. The
// lookup never runs under the resolver's lock, so cancel never waits for the network. A
// resolver serves one resolution; cancel silences it for good.

#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"

#include <vector>

class YSocketAddressResolver : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // A listener hears (the resolver, the host text, the addresses or null).
    using Listener = YSelectorMethod<YSocketAddressResolver*, YString*, YArray*>;

    ~YSocketAddressResolver() override;

    // A new resolver of the platform.
    static YSmartPtr<YSocketAddressResolver> resolver();
    // One blocking lookup: the first IPv6 or IPv4 result (brackets are not removed), or null.
    static YSmartPtr<YSocketAddress> firstAddressForHost(const YString* host);
    // The table's entry for the host when it is an array whose first element is numeric
    // address text; null otherwise.
    static YSmartPtr<YSocketAddress> addressFromTable(const YString* host, const YDictionary* table);

    void* cast(YClassName name) const override;

    // The blocking lookup itself, usable on its own.
    virtual YSmartPtr<YArray> resolve(const YString* host) = 0;
    // Runs the lookup on the worker and waits for it, or until cancelled.
    virtual YSmartPtr<YArray> resolveAndWait(const YString* host);
    // Runs the lookup on the worker and returns; the listeners are told on the worker thread.
    virtual void resolveAsync(const YString* host);
    // Silences the listeners and releases a waiting caller; the lookup itself runs on.
    void cancel() override;

    // Listeners are added before a resolution starts. The method is called on the worker thread.
    void addListener(Listener* method);
    template <class Target, class Class>
    requires std::is_base_of_v<Class, Target>
    void addSynchronousListener(Target* target,
                                void (Class::*method)(YSocketAddressResolver*, YString*, YArray*))
    {
        addListener(YMakeSelectorMethod(target, method));
    }

    bool isCancelled() const;

protected:
    YSocketAddressResolver() = default;

private:
    void start(const YString* host);
    void workerMain();
    void releaseTargets();
    std::vector<YSmartPtr<Listener>> takeRetainedTargets();

    mutable YMutexInline mutex_;
    YConditionInline condition_;
    YSmartPtr<YThread> thread_;
    YSmartPtr<YString> host_;
    bool cancelled_ = false;
    bool running_ = false;
    YSmartPtr<YArray> result_;
    std::vector<YSmartPtr<Listener>> listeners_;
    // Which listeners' targets this run holds (a target already being destroyed is skipped).
    std::vector<bool> retained_;
    bool targetsRetained_ = false;
};
