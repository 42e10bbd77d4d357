// Stems shared across staves. A stem found on one staff may carry notes of
// the staff above or below it (piano music writes a voice between the two
// staves, its stems reaching from one into the other). Before the heads are
// read, every stem that reaches far enough into the gap towards a
// neighbouring staff is copied into that staff's table, so that the heads
// of each copy are read against its own staff; once both copies carry
// their heads, the staff that holds them keeps its copy.
#pragma once

namespace qv {

class CPageLocator;

// Runs after the beam segments are traced and before the beams are built.
// Each unbeamed stem of each staff that is no copy yet goes, as a shared
// copy, into the table of the staff above in its system when its top
// reaches above the middle of the gap (and it starts or ends within half a
// staff of either staff), and into the table of the staff below when it
// reaches more than three tenths into the gap (and starts or ends within
// half a staff of either). Partial staves (an ossia) are passed over to
// the staff of the system, and take a copy only of a stem they reach over;
// a staff joined to the next one as two parts of a split system is passed
// over as the pair's other part.
void ShareStemsAcrossStaves(CPageLocator& locator);

// Of stem j of staff i and stem k of staff b, two copies of one stem (both
// marked shared, the same stem box and as many heads): the staff that gives
// up its copy, or -1 when they are no such pair. A single head on one
// staff's lines, then the ledger lines that lie on one staff only, then
// whether most heads stand above or below the middle of the gap tell; a
// head the two copies read at different places is decided by whose ledger
// lines lie nearer their staff.
int SharedStemOwner(CPageLocator& locator, int i, int j, int b, int k);

// The staff above staff c whose groups c's groups are checked against:
// c - 1, or for a partial staff the first staff of the system above it
// (past other partial staves and a split system's lower part); -1 when
// there is none.
int UpperPartnerStaff(CPageLocator& locator, int c);

// For every pair of neighbouring staves, the copy SharedStemOwner names is
// removed from its staff (and from the beams).
void ResolveSharedStemCopies(CPageLocator& locator);

} // namespace qv
