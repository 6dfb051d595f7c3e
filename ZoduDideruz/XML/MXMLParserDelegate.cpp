/*
 * Holds the definition of the class name declared by the interface.
 */
#include "ZoduDideruz/XML/MXMLParserDelegate.h"

const YClassName MXMLParserDelegate::kClassName = "MXMLParserDelegate";
