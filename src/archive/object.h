// Root of the objects that a project file can hold, and the record that
// describes such a class. It depends on nothing; the archive and the model
// both stand on it.
#pragma once

class CArchive;
class CObject;

// Describes one storable class: its name as written in a class record, its
// schema number, and how to make a blank object of it when a file is read.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_wSchema;
    CObject* (*m_pfnCreateObject)();

    // A new blank object of this class; the caller owns it.
    CObject* CreateObject() const { return m_pfnCreateObject(); }
};

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const = 0;
    virtual ~CObject() = default;
    // Writes or reads the object's stored fields; the root stores nothing.
    virtual void Serialize(CArchive& ar) { (void)ar; }

protected:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};
