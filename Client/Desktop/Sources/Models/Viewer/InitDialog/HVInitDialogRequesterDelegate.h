#pragma once
// What a requester of the connection dialog tells its owner: its height changed, whether its
// input is complete, and Return or Escape pressed in one of its fields (or a session chosen).

class HVInitDialogRequesterDelegate {
public:
    virtual ~HVInitDialogRequesterDelegate() = default;
    virtual void requesterHeightChanged() = 0;
    virtual void requesterValid(bool valid) = 0;
    virtual void requesterEnterPressed() = 0;
    virtual void requesterEscPressed() = 0;
};
