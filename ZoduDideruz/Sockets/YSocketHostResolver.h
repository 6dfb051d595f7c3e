#pragma once
// Finds the host name of an address on a worker thread named "YSocketAddressResolver" and tells
// the listeners (the resolver, the address, the name or null). It runs once: starting it again
// does nothing.

#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"

#include <vector>

class YSocketHostResolver : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Listener = YSelectorMethod<YSocketHostResolver*, YSocketAddress*, YString*>;

    ~YSocketHostResolver() override;

    // A new resolver of the platform for the address; null for a null address.
    static YSmartPtr<YSocketHostResolver> resolverWithAddress(const YSocketAddress* address);

    void* cast(YClassName name) const override;

    // The blocking reverse lookup: the name, or null when the address has none.
    virtual YSmartPtr<YString> resolveName(const YSocketAddress* address) = 0;

    void start();
    // Silences the listeners; the lookup runs on.
    void cancel();

    void addListener(Listener* method);
    template <class Target, class Class>
    requires std::is_base_of_v<Class, Target>
    void addSynchronousListener(Target* target,
                                void (Class::*method)(YSocketHostResolver*, YSocketAddress*, YString*))
    {
        addListener(YMakeSelectorMethod(target, method));
    }

    YSmartPtr<YSocketAddress> address() const;

protected:
    explicit YSocketHostResolver(YSocketAddress* address) : address_(address) {}

private:
    void workerMain();
    // The listeners whose targets start() retained, handed over for release outside the mutex:
    // the last release may destroy a target that locks its own mutex around this resolver.
    std::vector<YSmartPtr<Listener>> takeRetainedTargets();
    static void releaseTargets(const std::vector<YSmartPtr<Listener>>& listeners);

    mutable YMutexInline mutex_;
    YSmartPtr<YSocketAddress> address_;
    YSmartPtr<YThread> thread_;
    bool cancelled_ = false;
    std::vector<YSmartPtr<Listener>> listeners_;
    std::vector<bool> retained_;
    bool targetsRetained_ = false;
};
