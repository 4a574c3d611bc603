// The stored fields of a formula record, shared by the current format and the
// version-1.0 importer.
#pragma once

class CArchive;
class CFormula;

// The first seven stored fields, in file order: included, data size, byte
// order, number, expression, comments, expression flag. A version-1.0 record
// holds exactly these; the current record adds the name and the POV template.
// Writes or reads, as the archive's mode says.
void SerializeFormulaHead(CArchive& ar, CFormula& formula);
