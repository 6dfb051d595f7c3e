#pragma once
// The Qt peer of the token field: the text field's line edit with a completer whose list is
// what the field's delegate offers for the token being typed, asked anew on every edit. A chosen
// completion replaces that token; the tokens before it stay.

#include "Client/Desktop/Sources/Models/UI/HVTokenField.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

#include <QCompleter>
#include <QStringListModel>

class HVQtTokenFieldPeer : public HVQtTextFieldPeer {
public:
    explicit HVQtTokenFieldPeer(HVTokenField* field);
    QCompleter* completer() const { return completer_; }

private:
    void offerCompletions();
    void complete(const QString& chosen);
    // The text before the token being typed, its separator included.
    QString textBeforeLastToken() const;

    HVTokenField* field_;
    QStringListModel* names_;
    QCompleter* completer_;
};
