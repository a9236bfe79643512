/*
 * Helpers for import tests. They find sub-elements by class and name, and they check vector and
 * number attributes against expected values within a tolerance.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UElements.h"
#include "UVectors.h"

// The sub-element of e with the given class and name, nullptr when there is none.
inline TElement* SubOf(const TElement* e, const std::string& className, const std::string& name) {
    // The first match wins, so later children with the same class and name are never returned.
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        TElement* sub = e->GetSubElement(i);
        if (sub->className == className && sub->name == name) {
            return sub;
        }
    }
    return nullptr;
}

// Matches come in child order; the vector is empty when there is none.
inline std::vector<TElement*> SubsOf(const TElement* e, const std::string& className) {
    std::vector<TElement*> subs;
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        if (e->GetSubElement(i)->className == className) {
            subs.push_back(e->GetSubElement(i));
        }
    }
    return subs;
}

inline void ExpectVector(const TElement* e, const std::string& attribute, const TVector3d& expected,
                         double tolerance = 1e-9) {
    // A missing or empty attribute makes ASSERT return from this helper only; the calling test
    // goes on.
    ASSERT_FALSE(e->GetAttributeValue(attribute).empty())
        << e->className << " " << e->name << " lacks " << attribute;
    const TVector3d v = StrToVector3d(e->GetAttributeValue(attribute));
    EXPECT_NEAR(v.x, expected.x, tolerance) << attribute << " = " << e->GetAttributeValue(attribute);
    EXPECT_NEAR(v.y, expected.y, tolerance) << attribute << " = " << e->GetAttributeValue(attribute);
    EXPECT_NEAR(v.z, expected.z, tolerance) << attribute << " = " << e->GetAttributeValue(attribute);
}

inline void ExpectNumber(const TElement* e, const std::string& attribute, double expected,
                         double tolerance = 1e-9) {
    ASSERT_FALSE(e->GetAttributeValue(attribute).empty())
        << e->className << " " << e->name << " lacks " << attribute;
    // Text that cannot be parsed maps to -1e300, which fails the comparison instead of reading as
    // zero.
    EXPECT_NEAR(StrToFloatDefault(e->GetAttributeValue(attribute), -1e300), expected, tolerance) << attribute;
}
