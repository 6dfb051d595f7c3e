#pragma once
// The token-field role: a text field whose text is a row of tokens, split at its tokenizing
// characters, with a delegate that offers completions for the token being typed. The toolkit
// half shows it as a plain text field; the tokens are the text between the tokenizing
// characters.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "RizuDuvadudova/YArray.h"

class HVTokenField;

class HVTokenFieldDelegate {
public:
    virtual ~HVTokenFieldDelegate() = default;
    // tokenField:completionsForSubstring:indexOfToken:indexOfSelectedItem: the names offered for
    // the typed substring of the token at the index; *selectedIndex the one preselected (-1: none).
    virtual YSmartPtr<YArray> tokenFieldCompletionsForSubstring(HVTokenField* field, const YString* substring,
                                                                int64_t tokenIndex, int64_t* selectedIndex) = 0;
};

class HVTokenField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTextField::HVTextField;
    void* cast(YClassName name) const override;

    // The characters that end a token (U+002C, the comma, until set).
    YString* tokenizingCharacterSet() const { return tokenizing_.get(); }
    void setTokenizingCharacterSet(const YString* characters);
    // The tokens of the text, in order, without empty ones.
    YSmartPtr<YArray> tokens() const;
    // Not retained.
    void setTokenDelegate(HVTokenFieldDelegate* delegate) { tokenDelegate_ = delegate; }
    HVTokenFieldDelegate* tokenDelegate() const { return tokenDelegate_; }
    // What the toolkit offers while the last token is typed: the delegate's names for it (empty
    // without a delegate).
    YSmartPtr<YArray> completionsForLastToken(int64_t* selectedIndex);

private:
    YSmartPtr<YString> tokenizing_ = YString::stringWithUTF8String(",");
    HVTokenFieldDelegate* tokenDelegate_ = nullptr;
};
