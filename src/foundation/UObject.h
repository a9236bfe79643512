#pragma once

// Common root of every class of the planner, so that a reference of this type
// (for example a scene object's back reference to the element it came from)
// can hold any object.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;
};
