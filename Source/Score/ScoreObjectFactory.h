// Records into objects: the factory that creates a score object from its
// record's tag, the record loop that reads a run of records into a list of
// objects, and the passes that link the new objects through their stored ids
// and give them fresh ids from the document's counter.
//
// The same machinery serves every loader of records (score files, the copy
// of a part, the score clipboard); each loader decides the order of the
// passes: CreateScoreObjects first, then BuildIdMap and ResolveLinks over the
// stored ids, then RenumberIds, AfterLoad and DropIfIncomplete.
#pragma once

#include "Score/ScoreObject.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

class CRozReader;
class CRozWriter;

class CScoreObjectFactory {
public:
    // Makes the object of a kind with its tag (a start or end marker keeps
    // the marker tag it was stored under) and its stored id.
    using Creator = CScoreObject* (*)(DWORD nTag, DWORD nId);

    // The one factory of the program. Its kinds are registered when it is
    // first used, from one explicit list, so that no kind depends on the
    // linker keeping its object file.
    static CScoreObjectFactory& Instance();

    // Adds or replaces the kind stored under the tag. 'scor' is never a
    // kind: the score loader reads that record itself.
    void Register(DWORD nTag, Creator create, const char* pszClassName);
    void Unregister(DWORD nTag);
    bool IsKnown(DWORD nTag) const { return m_kinds.count(nTag) != 0; }
    // The class a tag creates, or null for a tag that is not a kind.
    const char* GetClassName(DWORD nTag) const;
    // A new object of the tag's kind, or null for a tag that is not a kind.
    CScoreObject* Create(DWORD nTag, DWORD nId) const;

private:
    CScoreObjectFactory();

    struct Kind {
        Creator create;
        const char* pszClassName;
    };
    std::unordered_map<DWORD, Kind> m_kinds;
};

// Reads records from the reader's position to its end and appends an object
// for every record whose tag is a kind; other records are skipped by their
// length. The record's length decides where the next one starts, whatever
// the object's Read consumed; a length past the end ends the loop at the end.
// False when a record has length 0: the objects read until then stay in the
// list, and the caller destroys them (DeleteScoreObjects). Given pIds, the
// stored id of each object appended is appended there too.
bool CreateScoreObjects(CScoreObjectList* pObjects, CRozReader* pReader, std::vector<DWORD>* pIds = nullptr);
// Empties the map and enters every object under its current id, in list
// order, so that the later of two objects with one id is kept.
void BuildIdMap(const CScoreObjectList& objects, CScoreObjectIdMap* pIdMap);
// ResolveLinks of every object of the list.
void ResolveAllLinks(const CScoreObjectList& objects, const CScoreObjectIdMap& idMap);
// Gives every object of the list, in order, the next id of the counter
// (incremented before each use).
void RenumberIds(DWORD* pIdCounter, const CScoreObjectList& objects);
// Destroys the objects of a load that was given up and empties the list.
void DeleteScoreObjects(CScoreObjectList* pObjects);

// Asks for the object a few places ahead of a pass over a large load:
// objects are first touched in such passes, and asking early lets their
// cache misses overlap instead of each one stalling the pass.
inline void PrefetchAhead(const CScoreObjectList& objects, size_t nIndex)
{
    constexpr size_t kAhead = 8;
    if (nIndex + kAhead < objects.size())
        __builtin_prefetch(objects[nIndex + kAhead]);
}

// Completes a run of records read by CreateScoreObjects whose ids stay as
// stored (the score clipboard, the developer tools): links them, runs
// AfterLoad and drops the incomplete ones, whose entries become null. The
// ids CreateScoreObjects gave out, when given, spare reading each object for
// its id again.
void LinkLoadedObjects(CScoreObjectList* pObjects, const std::vector<DWORD>* pIds = nullptr);
// Lets every listed object that lacks what it needs drop itself; entries of
// dropped objects and of what they owned become null.
void DropIncompleteObjects(CScoreObjectList* pObjects);
// Whether no other object of the run owns the object and writes its record
// (every object but a chunk held by a measure or a vertical event, or a key
// signature that a measure owns).
bool IsRecordTreeRoot(const CScoreObject* pObject);
// Finds the objects of a load that may be roots while the caller passes
// over the load once (in a large load each pass over the objects costs a
// cache miss an object). Every object IsRecordTreeRoot takes for a root is
// among them; so may be a spanner's data whose staff was not added.
class CPossibleRootFinder {
public:
    // Objects come in list order with their places in the list.
    void Add(const CScoreObject* pObject, size_t nIndex);
    // The places of the possible roots, in list order.
    std::vector<size_t> Finish();

private:
    std::vector<size_t> m_possible;
    std::vector<std::pair<size_t, const CScoreObject*>> m_heldSpanners;
    std::vector<const CScoreObject*> m_listedSpanners;
};
// Writes the object's record followed by the records of what it owns.
void WriteRecordTree(CScoreObject* pObject, CRozWriter* pWriter, bool bSelectionOnly);
// Destroys the roots of a completed run (and with them what they own) and
// empties the list.
void DeleteRecordTrees(CScoreObjectList* pObjects);

} // namespace qv
