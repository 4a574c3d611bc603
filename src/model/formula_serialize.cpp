// The stored fields of a formula record, written and read through the
// archive that the model stands on.
#include "model/formula_serialize.h"

#include "archive/archive.h"
#include "model/formula.h"

// Both branches go through the seven fields in the same order and with matching types, because a
// read takes the values in the order in which they were written. A field added, dropped or moved
// in one branch needs the same change in the other, and it changes the layout for both formats
// that share this function.
void SerializeFormulaHead(CArchive& ar, CFormula& formula) {
    if (ar.IsStoring()) {
        ar.WriteFlag(formula.m_bIncluded);
        ar.WriteInt32(formula.m_nDataSize);
        ar.WriteInt32(formula.m_nByteOrder);
        ar.WriteUInt32(formula.m_nId);
        ar.WriteString(formula.m_strExpression, "the expression");
        ar.WriteString(formula.m_strComments, "the comments");
        ar.WriteFlag(formula.m_bIsFormula);
    } else {
        formula.m_bIncluded = ar.ReadFlag("the included flag");
        formula.m_nDataSize = ar.ReadInt32("the data size");
        formula.m_nByteOrder = ar.ReadInt32("the byte order");
        formula.m_nId = ar.ReadUInt32("the formula number");
        formula.m_strExpression = ar.ReadString("the expression");
        formula.m_strComments = ar.ReadString("the comments");
        formula.m_bIsFormula = ar.ReadFlag("the expression flag");
    }
}

// The name and the POV-Ray line follow the head in both modes. m_dValue is not written, so a saved
// record does not carry it.
void CFormula::Serialize(CArchive& ar) {
    SerializeFormulaHead(ar, *this);
    if (ar.IsStoring()) {
        ar.WriteString(m_strName, "the name");
        ar.WriteString(m_strPovString, "the POV-Ray line");
    } else {
        m_strName = ar.ReadString("the name");
        m_strPovString = ar.ReadString("the POV-Ray line");
    }
}
