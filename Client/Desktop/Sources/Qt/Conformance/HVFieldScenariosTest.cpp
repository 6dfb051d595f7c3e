// The text-field formatters of the layer on each back end, as a user's paste meets them.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVTextFieldFormatters.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/Conformance/HVRoleScenario.h"

using FieldScenario = HVRoleScenario;

TEST_P(FieldScenario, APasteOfSeveralLinesJoinsThemWithoutTheirLeadingBlanks)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 300, 300, 100});
    YSmartPtr<HVTextField> field = YMake<HVTextField>(YRect{10, 40, 280, 22});
    field->setFormatter(YMake<HVTextFieldSingleLineFormatter>().get());
    window->contentView()->addSubview(field.get());
    window->makeFirstResponder(field.get());
    window->makeKeyAndOrderFront();
    driver->settle();

    driver->paste(field.get(), "first line\n  second line \r\n\tthird");
    EXPECT_EQ(utf8(field->stringValue()), "first linesecond line third");
    // One line passes as it is, blanks and all.
    driver->paste(field.get(), "  one line ");
    EXPECT_EQ(utf8(field->stringValue()), "  one line ");
    driver->type(field.get(), "x");
    EXPECT_EQ(utf8(field->stringValue()), "  one line x");
    window->orderOut();
}

INSTANTIATE_TEST_SUITE_P(Backends, FieldScenario, testing::Values(&makeFakeRoleDriver, &makeQtRoleDriver), HVRoleScenarioName);
