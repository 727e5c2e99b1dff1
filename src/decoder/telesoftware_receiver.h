#pragma once
// Hand-off point for telesoftware units (US 0x3E): the receiver reads the
// unit's bytes through the parser and leaves the current byte where the unit
// ended; the parser then treats it as after any unit.
namespace zz {

class UnitReader {
public:
    virtual ~UnitReader() = default;
    // Fetches the next byte (2 when nothing came) and answers it.
    virtual int nextByte() = 0;
    virtual int currentByte() const = 0;
};

class TelesoftwareReceiver {
public:
    virtual ~TelesoftwareReceiver() = default;
    // Called with the current byte being 0x3E (the unit's code).
    virtual void receiveUnit(UnitReader& reader) = 0;
};

}  // namespace zz
