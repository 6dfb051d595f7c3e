/*
 * Lays out a certificate, or what an RDP server offered, as a column of label and value fields.
 * Both constructors end in addRows, which picks the rows by the identity's kind and by whether
 * details exist; addRow builds each one. Rows are first placed by their distance from the top,
 * carried along as a running position, because the view's height depends on how tall the values
 * turn out. After the last row the height is set and the frames are turned to bottom-left
 * coordinates.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVCertificateDetailsView.h"

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTextField.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"

const YClassName HVCertificateDetailsView::kClassName = "HVCertificateDetailsView";

namespace {

constexpr double kHVCertificateDetailsLabelWidth = 110;
constexpr double kHVCertificateDetailsGap = 6;
constexpr const char* kHVCertificateDetailsComment = "Certificate details - label";

// Makes both halves of a row: the bold flag picks 12 points and right alignment for a title,
// otherwise 11 points and left for a value. The height of 17 is provisional, as addRow sets the
// final frame.
YSmartPtr<HVInitDialogTextField> HVCertificateDetailsLabel(const YString* text, double x, double width, bool bold)
{
    YSmartPtr<HVInitDialogTextField> field = YMake<HVInitDialogTextField>(YRect{x, 0, width, 17});
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = bold ? 12 : 11;
    style.alignment = bold ? HVTextAlignment::right : HVTextAlignment::left;
    style.wraps = true;
    field->setTextStyle(style);
    field->setStringValue(text);
    return field;
}

// A fingerprint as lines of eight bytes: the wrap of a text without spaces is not measured as it
// is drawn, which cut its last line off.
std::string HVCertificateDetailsFingerprintLines(const std::string& fingerprint)
{
    // A SHA-256 text has 31 colons; the 8th, 16th and 24th become line breaks, which gives four
    // lines of 23 characters. An empty text stays empty.
    std::string lines = fingerprint;
    int colons = 0;
    for (char& c : lines)
        if (c == ':' && ++colons % 8 == 0) c = '\n';
    return lines;
}

} // namespace

HVCertificateDetailsView::HVCertificateDetailsView(const YData* der, double width) : HVView(YRect{0, 0, width, 0})
{
    HVRDPServerIdentity identity;
    if (der) identity.details = HVCertificateDetails::fromDER(static_cast<const uint8_t*>(der->bytes()), der->length());
    // The kind is set only when the bytes parsed; otherwise the identity keeps its default kind
    // and has no details.
    if (identity.details) identity.kind = HVRDPServerIdentity::Kind::tlsCertificate;
    addRows(identity, width);
}

HVCertificateDetailsView::HVCertificateDetailsView(const HVRDPServerIdentity& identity, double width)
    : HVView(YRect{0, 0, width, 0})
{
    addRows(identity, width);
}

void HVCertificateDetailsView::addRows(const HVRDPServerIdentity& identity, double width)
{
    using Kind = HVRDPServerIdentity::Kind;
    // Must come before the rows: addCertificateRows reads m_details and dereferences it without a
    // check, so it may run only when details are there.
    m_details = identity.details;
    // Rows from the top; the view's height is known once they are placed.
    double top = kHVCertificateDetailsGap;
    if (identity.kind == Kind::unencrypted) {
        addRow("Encryption:", YLocalizedString("None: everything would be sent in the clear.", kHVCertificateDetailsComment)->UTF8String(),
               &top, width);
    } else if (identity.kind == Kind::standardSecurity) {
        addRow("Security:", YLocalizedString("Standard RDP security (no TLS)", kHVCertificateDetailsComment)->UTF8String(),
               &top, width);
        // Standard security can come with a certificate too; its rows then take the place of the
        // key's fingerprint.
        if (m_details)
            addCertificateRows(&top, width);
        else
            addRow("Key SHA-256:", HVCertificateDetailsFingerprintLines(identity.fingerprint), &top, width);
    } else if (m_details) {
        addCertificateRows(&top, width);
    } else {
        addRow("Certificate:", YLocalizedString("The certificate cannot be shown.", kHVCertificateDetailsComment)->UTF8String(),
               &top, width);
    }
    double height = top;
    setFrameSize(YSize{width, height});
    // Turn the rows' tops into bottom-left frames.
    for (const auto& subview : subviews()) {
        // Two rows of 17 have tops 6 and 29 and a view height of 52; the first moves to 52 - 6 -
        // 17 = 29 and the second to 52 - 29 - 17 = 6.
        YRect frame = subview->frame();
        subview->setFrameOrigin(YPoint{frame.x, height - frame.y - frame.height});
    }
}

void HVCertificateDetailsView::addCertificateRows(double* top, double width)
{
    addRow("Subject:", m_details->subject, top, width);
    addRow("Issuer:", m_details->issuer, top, width);
    addRow("Valid from:", m_details->notBefore, top, width);
    addRow("Valid until:", m_details->notAfter, top, width);
    addRow("SHA-256:", HVCertificateDetailsFingerprintLines(m_details->sha256Fingerprint), top, width);
}

void* HVCertificateDetailsView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVCertificateDetailsView::addRow(const char* label, const std::string& value, double* top, double width)
{
    YSmartPtr<HVInitDialogTextField> title = HVCertificateDetailsLabel(YLocalizedString(label, kHVCertificateDetailsComment).get(),
                                                                       0, kHVCertificateDetailsLabelWidth, true);
    // In a view 400 wide the value starts at 116 and is 400 - 116 - 6 = 278 wide.
    double valueX = kHVCertificateDetailsLabelWidth + kHVCertificateDetailsGap;
    YSmartPtr<YString> text = YString::stringWithUTF8String(value.c_str());
    // A null text is replaced by an empty one; that temporary lives until the whole call is done,
    // so its raw pointer holds that long.
    YSmartPtr<HVInitDialogTextField> field =
        HVCertificateDetailsLabel(text ? text.get() : YString::string().get(), valueX, width - valueX - kHVCertificateDetailsGap, false);
    // Asked once the field has its width, style and text, so that a value of several lines gets
    // its room; an empty value still takes a row of 17.
    double height = std::max(17.0, field->intrinsicContentSize().height);
    // Kept as tops for now: y is the distance from the top.
    title->setFrame(YRect{0, *top, kHVCertificateDetailsLabelWidth, 17});
    field->setFrame(YRect{valueX, *top, field->frame().width, height});
    addSubview(title.get());
    addSubview(field.get());
    // Titles are left out, so index i is the value of row i.
    m_values.push_back(YSmartPtr<HVTextField>(field.get()));
    *top += height + kHVCertificateDetailsGap;
}
