#pragma once
// The keyboard's waiting keys, which a DRCS unit throws away (up to and
// including an Escape) so that keys typed during a long download are not
// sent afterwards.
namespace zz {

class TypeAhead {
public:
    virtual ~TypeAhead() = default;
    virtual void discardUntilEscape() = 0;
};

}  // namespace zz
