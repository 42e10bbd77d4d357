/*
 * Exercises property owners, which hold up to two sets of typed items found by numeric id: an
 * owner set and a local set. A value starts from its registered default or from the preference
 * store, is changed through the owner or the item, and goes back to the store under its id in hex
 * when the set saves. Dialogs work on a separate edit value that moves only by an exchange, and
 * score files carry both sets as a pair of blocks in a stream. The helper classes supply a set-up
 * with storing, one without, and a stream in memory.
 */
#include "Mac/MacMFC/Properties/Properties.h"

#include "PropertyStoreFixture.h"

#include "Base/Logging.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

class PropertiesTest : public qv::testing::PropertyStoreFixture {};

// The application's way: both sets save every change at once.
class ApplicationProperties : public IPropertiesOwner {
public:
    // Registrations go to the set created last, so the order matters: 144 to 149 land in the owner
    // set and 160 to 162 in the local one. With bLoad FALSE the defaults are kept whatever the
    // store holds.
    explicit ApplicationProperties(BOOL bLoad = TRUE)
    {
        CreateOwnerSet(TRUE);
        RegisterInt(144, bLoad, 7);
        RegisterBool(145, bLoad, TRUE);
        RegisterDword(146, bLoad, 0xCCFFFF);
        // The last argument says whether an empty stored text counts as missing. It is TRUE here
        // and FALSE for 149, so an empty entry gives "Arial" for this one but stays empty for the
        // path.
        RegisterString(147, bLoad, CString("Arial"), TRUE);
        RegisterBinary(148, bLoad, {1, 2});
        RegisterFilepath(149, bLoad, CString("/music"), FALSE);
        CreateLocalSet(TRUE);
        RegisterDouble(160, bLoad, 4.3);
        RegisterInt(161, bLoad, 20);
        RegisterFont(162, bLoad, GetDefaultFont());
    }
    CPropertyItem_font* Font() { return GetLocalSet()->FindTyped<CPropertyItem_font>(162); }
};

// Property blocks in memory: big-endian scalars, and strings as an encoding
// byte, a u16 byte count and the bytes.
class MemoryStream : public IPropertyStreamReader, public IPropertyStreamWriter {
public:
    // Walks from the last byte to the first, which on a little-endian machine puts the highest
    // byte first: the WORD 6 becomes 00 06.
    void WriteRaw(const void* pSource, int nWidth) override
    {
        const auto* pBytes = static_cast<const BYTE*>(pSource);
        for (int index = nWidth - 1; index >= 0; --index)
            m_bytes.push_back(pBytes[index]);
    }
    void WriteCString(const CString& text, int nSourceEncoding) override
    {
        m_bytes.push_back(BYTE(nSourceEncoding));
        // One 16-bit count serves both the header and the copied bytes, so a reader stays in step.
        // "Sonata" takes nine bytes: the encoding, 00 06 and six characters.
        const WORD nLength = WORD(text.GetLength());
        WriteRaw(&nLength, 2);
        m_bytes.insert(m_bytes.end(), text.GetString(), text.GetString() + nLength);
    }
    // Fills the destination from its last byte down, undoing WriteRaw, so the width must be the
    // one used for writing.
    void ReadRaw(void* pDestination, int nWidth) override
    {
        auto* pBytes = static_cast<BYTE*>(pDestination);
        for (int index = nWidth - 1; index >= 0; --index)
            pBytes[index] = Next();
    }
    // Drops the encoding byte and consumes the whole text even when pResult is null, so the
    // position moves on either way.
    CString ReadCString(CString* pResult, int /*nWantedEncoding*/) override
    {
        Next();
        WORD nLength = 0;
        ReadRaw(&nLength, 2);
        std::string text;
        for (WORD index = 0; index < nLength; ++index)
            text.push_back(char(Next()));
        CString result(text.c_str());
        if (pResult != nullptr)
            *pResult = result;
        return result;
    }
    int ReadBlob(void*, int) override { return 0; }
    WORD GetVersion() const override { return 600; }
    int GetPosition() const override { return m_nPosition; }
    void SetPosition(int nPosition) override { m_nPosition = nPosition; }

    std::vector<BYTE> m_bytes;

private:
    // Past the end it gives 0 and leaves the position where it is, so reading can never carry the
    // position beyond the byte count.
    BYTE Next() { return m_nPosition < int(m_bytes.size()) ? m_bytes[std::size_t(m_nPosition++)] : 0; }
    int m_nPosition = 0;
};

// A document's two sets, either of which may be left out.
class DocumentProperties : public IPropertiesOwner {
public:
    // Each set is filled right after it is created, because registering goes to the newest set.
    // Nothing is loaded or saved, so a fresh object holds 1, "Score" and 2.
    DocumentProperties(bool bLocal, bool bOwner)
    {
        if (bLocal) {
            CreateLocalSet(FALSE);
            RegisterInt(300, FALSE, 1);
            RegisterString(301, FALSE, CString("Score"), FALSE);
        }
        if (bOwner) {
            CreateOwnerSet(FALSE);
            RegisterInt(310, FALSE, 2);
        }
    }
};

} // namespace

TEST_F(PropertiesTest, RegisteredPropertiesStartFromTheirDefaults)
{
    ApplicationProperties properties;
    EXPECT_EQ(properties.GetInt(144), 7);
    EXPECT_TRUE(properties.GetBool(145));
    EXPECT_EQ(properties.GetDword(146), 0xCCFFFFu);
    EXPECT_EQ(properties.GetString(147), CString("Arial"));
    EXPECT_EQ(properties.GetBinary(148), (std::vector<BYTE>{1, 2}));
    EXPECT_EQ(properties.GetString(149), CString("/music"));
    EXPECT_DOUBLE_EQ(properties.GetLocalDouble(160), 4.3);
    EXPECT_EQ(properties.GetLocalInt(161), 20);
    EXPECT_EQ(properties.Font()->GetValue().lfHeight, 10);
    EXPECT_STREQ(properties.Font()->GetValue().lfFaceName, "Times New Roman");
}

TEST_F(PropertiesTest, GettersOfMissingPropertiesGiveTheirFallbacks)
{
    ApplicationProperties properties;
    // Absent ids, and ids of another type.
    for (PropertyId id : {PropertyId(999), PropertyId(146)}) {
        EXPECT_FALSE(properties.GetBool(id));
        EXPECT_EQ(properties.GetString(id), CString("error"));
        EXPECT_TRUE(properties.GetBinary(id).empty());
    }
    // A set that exists but lacks the item gives -1 for an int, while an owner without sets gives
    // 0 further down.
    EXPECT_EQ(properties.GetInt(999), -1);
    EXPECT_EQ(properties.GetInt(146), -1); // a dword is not an int
    EXPECT_EQ(properties.GetDword(999), 0u);
    EXPECT_EQ(properties.GetDword(144), 0u);
    EXPECT_DOUBLE_EQ(properties.GetLocalDouble(161), -1.0);
    EXPECT_EQ(properties.GetLocalString(160), CString("error"));

    // Without sets.
    IPropertiesOwner empty;
    // With no set at all, texts come back empty instead of "error" and numbers as 0 instead of -1.
    EXPECT_FALSE(empty.GetBool(1));
    EXPECT_EQ(empty.GetInt(1), 0);
    EXPECT_EQ(empty.GetLocalInt(1), 0);
    EXPECT_EQ(empty.GetDword(1), 0u);
    EXPECT_DOUBLE_EQ(empty.GetLocalDouble(1), 0.0);
    EXPECT_TRUE(empty.GetString(1).IsEmpty());
    EXPECT_TRUE(empty.GetBinary(1).empty());
    empty.SetInt(1, 5); // nothing to change, nothing breaks
}

TEST_F(PropertiesTest, AutoSavingSetWritesEachChangeUnderTheHexId)
{
    ApplicationProperties properties;
    properties.SetInt(144, 12);
    // Keys are the ids in lower-case hex without a prefix: 144 is 0x90, so its entry is "90", and
    // 149 becomes "95".
    EXPECT_EQ(StoredInt("90"), 12);
    properties.SetBool(145, FALSE);
    EXPECT_EQ(StoredInt("91"), 0);
    properties.SetDword(146, 0xFF0000);
    EXPECT_EQ(StoredInt("92"), 0xFF0000);
    properties.SetString(147, CString("Liberation Serif"));
    EXPECT_EQ(Store().GetString("Settings", "93", ""), CString("Liberation Serif"));
    properties.SetString(149, CString("/scores"));
    EXPECT_EQ(properties.GetString(149), CString("/scores"));
    EXPECT_EQ(Store().GetString("Settings", "95", ""), CString("/scores"));
    properties.SetBinary(148, {9, 8, 7});
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    ASSERT_TRUE(Store().GetBinary("Settings", "94", &pData, &nBytes));
    EXPECT_EQ(std::vector<BYTE>(pData, pData + nBytes), (std::vector<BYTE>{9, 8, 7}));
    // The array belongs to the caller once GetBinary has succeeded.
    delete[] pData;

    // Setters of the wrong type change nothing.
    properties.SetInt(146, 1);
    EXPECT_EQ(properties.GetDword(146), 0xFF0000u);

    // The next start reads what was saved.
    ApplicationProperties next;
    EXPECT_EQ(next.GetInt(144), 12);
    EXPECT_FALSE(next.GetBool(145));
    EXPECT_EQ(next.GetDword(146), 0xFF0000u);
    EXPECT_EQ(next.GetString(147), CString("Liberation Serif"));
    EXPECT_EQ(next.GetBinary(148), (std::vector<BYTE>{9, 8, 7}));
}

TEST_F(PropertiesTest, DocumentSetChangesOnlyTheValue)
{
    IPropertiesOwner document;
    document.CreateLocalSet(FALSE);
    document.RegisterInt(144, FALSE, 7);
    document.CreateOwnerSet(FALSE);
    document.RegisterInt(200, FALSE, 1);
    document.SetLocalInt(144, 12);
    document.SetInt(200, 3);
    EXPECT_EQ(document.GetLocalInt(144), 12);
    EXPECT_EQ(document.GetInt(200), 3);
    // StoredInt answers -999 when there is no such entry; "c8" is id 200.
    EXPECT_EQ(StoredInt("90"), -999);
    EXPECT_EQ(StoredInt("c8"), -999);
    document.GetLocalSet()->SaveAll(); // only auto-saving sets save
    EXPECT_EQ(StoredInt("90"), -999);
}

TEST_F(PropertiesTest, RealNumbersAreStoredInHundredths)
{
    struct Case {
        double value;
        int stored;
    };
    // Values whose hundredths the binary product misses by rounding alone
    // (2.3 x 100 = 229.99999999999997) keep their hundredths.
    const Case cases[] = {{4.3, 430}, {-0.25, -25}, {2.3, 230}, {0.29, 29}, {8.2, 820}, {1.239, 123}, {-1.239, -123}};
    // Digits beyond the hundredths are cut towards zero, not rounded: 1.239 is stored as 123 and
    // -1.239 as -123. Yet 2.3 must give 230, so a plain cut of the binary product, which would
    // give 229, is not enough.
    for (const Case& c : cases) {
        IPropertiesOwner owner;
        owner.CreateLocalSet(TRUE);
        CPropertyItem_double* pItem = owner.RegisterDouble(160, FALSE, 0.0);
        pItem->SetValue(c.value);
        pItem->Save();
        EXPECT_EQ(StoredInt("a0"), c.stored) << c.value;
        // Reading back shows what the cut costs: 1.239 returns as 1.23.
        pItem->Load(FALSE);
        EXPECT_DOUBLE_EQ(pItem->GetValue(), c.stored / 100.0) << c.value;
    }
}

TEST_F(PropertiesTest, LoadedRegistrationsReadTheStore)
{
    // Stored before the object exists, because loading happens while the properties are
    // registered. The -25 under "a0" is -0.25 in hundredths for id 160.
    Store().WriteInt("Settings", "90", 33);
    Store().WriteInt("Settings", "a0", -25);
    Store().WriteString("Settings", "93", "");
    Store().WriteString("Settings", "95", "");
    ApplicationProperties properties;
    EXPECT_EQ(properties.GetInt(144), 33);
    EXPECT_DOUBLE_EQ(properties.GetLocalDouble(160), -0.25);
    // An empty stored text counts as missing only where the registration says so.
    EXPECT_EQ(properties.GetString(147), CString("Arial"));
    EXPECT_EQ(properties.GetString(149), CString(""));

    // Registered without loading, the default holds whatever is stored.
    ApplicationProperties unloaded(FALSE);
    EXPECT_EQ(unloaded.GetInt(144), 7);
}

TEST_F(PropertiesTest, WronglyTypedSettingsGiveTheDefaults)
{
    // Every entry here holds something its property cannot use, and the registered default must
    // win each time rather than a partly converted value such as 4 from "4,3".
    Store().WriteString("Settings", "90", "twelve");   // int
    Store().WriteString("Settings", "91", "yes");      // bool
    Store().WriteString("Settings", "a0", "4,3");      // double
    Store().WriteInt("Settings", "94", 5);             // byte block
    const BYTE shortFont[] = {1, 2, 3, 4};
    Store().WriteBinary("Settings", "a2", shortFont, sizeof shortFont); // not a whole font record
    const BYTE block[] = {1, 2, 3};
    Store().WriteBinary("Settings", "93", block, sizeof block); // text

    ApplicationProperties properties;
    EXPECT_EQ(properties.GetInt(144), 7);
    EXPECT_TRUE(properties.GetBool(145));
    EXPECT_DOUBLE_EQ(properties.GetLocalDouble(160), 4.3);
    EXPECT_EQ(properties.GetBinary(148), (std::vector<BYTE>{1, 2}));
    EXPECT_EQ(properties.GetString(147), CString("Arial"));
    EXPECT_STREQ(properties.Font()->GetValue().lfFaceName, "Times New Roman");
}

TEST_F(PropertiesTest, FontPropertySavesItsWholeRecord)
{
    ApplicationProperties properties;
    LOGFONT font = properties.GetDefaultFont();
    font.lfHeight = -16;
    font.lfItalic = 1;
    // Copies only up to the terminator, so the "an" of the longer "Times New Roman" stays behind
    // it in the record.
    std::strcpy(font.lfFaceName, "DejaVu Serif");
    properties.Font()->SetValue(font);
    properties.Font()->Save();
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    ASSERT_TRUE(Store().GetBinary("Settings", "a2", &pData, &nBytes));
    // Pins the stored size of the record, so a changed layout shows up here.
    EXPECT_EQ(nBytes, 284u);
    delete[] pData;

    ApplicationProperties next;
    // A byte-wise comparison also covers what lies behind the end of the face name, so the record
    // must be stored whole and not field by field.
    EXPECT_EQ(std::memcmp(&next.Font()->GetValue(), &font, sizeof font), 0);
}

TEST_F(PropertiesTest, ResetAndReloadBringBackDefaultsAndStoredValues)
{
    ApplicationProperties properties;
    // These setters save at once, so the store holds 50, 60 and 0 before the reset. That is what
    // the reload brings back.
    properties.SetInt(144, 50);
    properties.SetLocalInt(161, 60);
    properties.SetBool(145, FALSE);

    properties.ResetAll();
    EXPECT_EQ(properties.GetInt(144), 7);
    EXPECT_EQ(properties.GetLocalInt(161), 20);
    EXPECT_TRUE(properties.GetBool(145));

    // Reset changes the values, not the store; reloading reads the store again.
    properties.ReloadAll();
    EXPECT_EQ(properties.GetInt(144), 50);
    EXPECT_EQ(properties.GetLocalInt(161), 60);
    EXPECT_FALSE(properties.GetBool(145));
    // Written past the property object, which learns of it only at the next reload.
    Store().WriteInt("Settings", "90", 70);
    properties.ReloadAll();
    EXPECT_EQ(properties.GetInt(144), 70);
}

TEST_F(PropertiesTest, EditValuesMoveOnlyByExchange)
{
    ApplicationProperties properties;
    CPropertySet& set = *properties.GetLocalSet();
    auto* pInt = set.FindTyped<CPropertyItem_int>(161);
    // FALSE copies values to edit values and TRUE copies them back. So 25 stays in the edit value,
    // with 20 still in force, until the second exchange.
    set.ExchangeAll(FALSE);
    EXPECT_EQ(pInt->GetEditValue(), 20);
    pInt->SetEditValue(25);
    EXPECT_EQ(properties.GetLocalInt(161), 20);
    set.ExchangeAll(TRUE);
    EXPECT_EQ(properties.GetLocalInt(161), 25);
    // Puts the default 20 into the edit value only; the value keeps its 25 until another exchange
    // with TRUE.
    set.ResetEditAll();
    EXPECT_EQ(pInt->GetEditValue(), 20);
    EXPECT_EQ(properties.GetLocalInt(161), 25);

    // A check box's edit value of 2 is a set flag.
    auto* pBool = properties.GetOwnerSet()->FindTyped<CPropertyItem_bool>(145);
    pBool->SetEditValue(2);
    pBool->Exchange(TRUE);
    // The exchange turns the 2 into TRUE rather than copying it, so comparisons with TRUE hold.
    EXPECT_EQ(pBool->GetValue(), TRUE);
}

TEST_F(PropertiesTest, DuplicateDeclarationKeepsTheFirst)
{
    IPropertiesOwner owner;
    owner.CreateOwnerSet(FALSE);
    EXPECT_NE(owner.RegisterInt(5, FALSE, 1), nullptr);
    // A second registration of an id returns null, even with another type, and the set still
    // counts one item. Callers that use the returned pointer must allow for this.
    EXPECT_EQ(owner.RegisterInt(5, FALSE, 2), nullptr);
    EXPECT_EQ(owner.RegisterString(5, FALSE, CString("x"), FALSE), nullptr);
    EXPECT_EQ(owner.GetInt(5), 1);
    EXPECT_EQ(owner.GetOwnerSet()->GetItems().size(), 1u);
}

TEST_F(PropertiesTest, PagesGroupsAndControlDeclarations)
{
    IPropertiesOwner owner;
    owner.CreateLocalSet(FALSE);
    CPropertyRegistry& registry = owner.GetPropertyRegistry();
    // Controls attach to the item registered last. With none registered the declaration is
    // dropped, and the counts below confirm that it does not turn up on a later item.
    registry.DeclareCheck(CString("ignored"), CRect(), CPropertyRegistry::ROLE_EDIT); // no item yet

    const StringId titles[] = {50028, 50000, 53002};
    for (StringId title : titles)
        registry.AddPage(title);
    // The group belongs to the page added last, index 2, and takes in the items registered after
    // it: 300 and 0x2001.
    PropertyGroup* pGroup = registry.AddGroup(CString("Colours"), CRect(0, 0, 100, 50));
    ASSERT_NE(pGroup, nullptr);

    owner.RegisterInt(300, FALSE, 0);
    // The last argument is an offset added to the item's id, so the two buttons get 300 + 0 = 300
    // and 300 + 2 = 302.
    registry.DeclareRadio(0, CRect(), CPropertyRegistry::ROLE_EDIT, 0);
    registry.DeclareRadio(0, CRect(), CPropertyRegistry::ROLE_EDIT, 2);
    owner.RegisterDword(0x2001, FALSE, 0);
    // The role decides the control id. A dependent control gets the item's id plus 0x4000, here
    // 0x6001, and an edit control the id itself. With ROLE_OTHER a static gets 0 and a button
    // 0xFFFF.
    registry.DeclareStatic(CString("swatch"), CRect(), CPropertyRegistry::ROLE_DEPENDENT, 0, 0);
    registry.DeclareStatic(CString("label"), CRect(), CPropertyRegistry::ROLE_OTHER, 0, 0);
    registry.DeclareEdit(CRect(1, 2, 3, 4), CPropertyRegistry::ROLE_EDIT, 7, -5, 5);
    registry.DeclareButton(CString("More"), CRect(), CPropertyRegistry::ROLE_OTHER);

    const CPropertySet& set = *owner.GetLocalSet();
    ASSERT_EQ(set.GetPages().size(), 3u);
    int index = 0;
    // Pages are keyed from 0 in the order they were added, not by title number.
    for (const auto& [pageIndex, pPage] : set.GetPages()) {
        EXPECT_EQ(pageIndex, index);
        EXPECT_EQ(pPage->m_nTitle, titles[index]);
        ++index;
    }
    EXPECT_EQ(pGroup->m_pPage, set.GetPages().at(2).get());
    EXPECT_EQ(pGroup->m_items.size(), 2u);

    const auto& radios = set.FindItem(300)->GetControls();
    ASSERT_EQ(radios.size(), 2u);
    EXPECT_EQ(radios[0].m_nControlId, 300);
    EXPECT_EQ(radios[1].m_nControlId, 302);
    EXPECT_EQ(radios[1].m_nPage, 2);
    EXPECT_EQ(set.FindItem(300)->GetPrimaryControlKind(), PROPERTY_CONTROL_RADIO);

    const CPropertyItem* pColour = set.FindItem(0x2001);
    const auto& controls = pColour->GetControls();
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0].m_nControlId, 0x6001);
    EXPECT_EQ(controls[1].m_nControlId, 0);
    EXPECT_EQ(controls[2].m_nControlId, 0x2001);
    EXPECT_EQ(controls[2].m_nSubKind, 7);
    EXPECT_EQ(controls[3].m_nControlId, 0xFFFF);
    // The edit control was declared third and still counts as the primary one, so the order of
    // declaration alone does not settle it.
    EXPECT_EQ(pColour->GetPrimaryControlKind(), PROPERTY_CONTROL_EDIT);

    // A new set starts its declarations afresh.
    owner.CreateLocalSet(FALSE);
    // Registry state such as the last item and current page refers to the replaced set, so it must
    // be empty before new declarations. Without a page no group can be made.
    EXPECT_EQ(registry.GetLastItem(), nullptr);
    EXPECT_EQ(registry.GetCurrentPage(), nullptr);
    EXPECT_EQ(registry.AddGroup(CString("no page"), CRect()), nullptr);
}

TEST_F(PropertiesTest, PropertiesDialogWorksOnEditCopiesOfTheLocalSet)
{
    ApplicationProperties properties;
    properties.SetLocalSetName(CString("Options"));
    // With no runner installed the call returns 2; otherwise it passes on what the runner returns,
    // as the 1 below shows.
    EXPECT_EQ(properties.RunPropertiesDialog(nullptr, FALSE, -1), 2); // no dialog installed

    CString caption;
    int editValue = 0;
    // The runner is shared by all owners and captures locals by reference, so it has to be removed
    // before this test ends.
    IPropertiesOwner::SetPropertiesDialogRunner([&](CPropertySet& set, CView*, BOOL bReload, int nPage) {
        caption = set.GetName();
        // Sees 44 although the test set only the value: the edit values are filled before the
        // runner is called.
        editValue = set.FindTyped<CPropertyItem_int>(161)->GetEditValue();
        EXPECT_TRUE(bReload);
        EXPECT_EQ(nPage, -1);
        set.FindTyped<CPropertyItem_int>(161)->SetEditValue(99);
        // The exchange has to come before saving, since the store receives the value and not the
        // edit value.
        set.ExchangeAll(TRUE);
        set.SaveAll();
        return 1;
    });
    properties.SetLocalInt(161, 44);
    EXPECT_EQ(properties.RunPropertiesDialog(nullptr, TRUE, -1), 1);
    IPropertiesOwner::SetPropertiesDialogRunner(nullptr);

    EXPECT_EQ(caption, CString("Options"));
    EXPECT_EQ(editValue, 44);
    EXPECT_EQ(properties.GetLocalInt(161), 99);
    EXPECT_EQ(StoredInt("a1"), 99);
}

// The blocks always come in pairs, local set first: a missing set writes an
// empty block, and a reader without the set reads past its block.
TEST_F(PropertiesTest, ScoreFileBlocksComeInPairsWhateverSetIsMissing)
{
    DocumentProperties written(true, true);
    written.SetLocalInt(300, 7);
    written.GetLocalSet()->FindTyped<CPropertyItem_string>(301)->SetValue(CString("Sonata"));
    written.SetInt(310, 9);
    MemoryStream full;
    written.WriteRoz(full);

    DocumentProperties read(true, true);
    ASSERT_TRUE(read.ReadRoz(full));
    EXPECT_EQ(read.GetLocalInt(300), 7);
    EXPECT_EQ(read.GetLocalString(301), CString("Sonata"));
    EXPECT_EQ(read.GetInt(310), 9);
    // Ending exactly at the last byte shows that the reader consumed both blocks completely.
    EXPECT_EQ(full.GetPosition(), int(full.m_bytes.size()));

    // Without the local set the reader skips its entries by their types.
    full.SetPosition(0);
    DocumentProperties ownerOnly(false, true);
    ASSERT_TRUE(ownerOnly.ReadRoz(full));
    EXPECT_EQ(ownerOnly.GetInt(310), 9);
    EXPECT_EQ(full.GetPosition(), int(full.m_bytes.size()));

    // Without the local set the writer still writes its empty block.
    MemoryStream partial;
    ownerOnly.WriteRoz(partial);
    DocumentProperties both(true, true);
    ASSERT_TRUE(both.ReadRoz(partial));
    // The empty first block changes nothing, so the local default stays, and the 9 still reaches
    // the owner set from the second block.
    EXPECT_EQ(both.GetLocalInt(300), 1);
    EXPECT_EQ(both.GetInt(310), 9);

    // An entry that cannot be followed stops the reading before the second block.
    MemoryStream broken;
    // Goes out as the four bytes 00 00 03 E7, an id that neither set has.
    const PropertyId unknown = 999;
    broken.WriteRaw(&unknown, 4);
    broken.m_bytes.push_back('?');
    broken.m_bytes.push_back(0);
    DocumentProperties stopped(true, true);
    EXPECT_FALSE(stopped.ReadRoz(broken));
    // Still the registered default, as the second block was never reached.
    EXPECT_EQ(stopped.GetInt(310), 2);
}

namespace {

// The log handler is a plain function pointer and cannot carry state, so handler and test share
// this list.
std::vector<std::string>& LoggedWarnings()
{
    static std::vector<std::string> lines;
    return lines;
}

bool CapturePropertiesWarning(int severity, const char*, int, const std::string& text)
{
    // Keeps only warnings, so messages of other severities cannot upset the count the test checks.
    if (severity == qv::logging::LOG_WARNING)
        LoggedWarnings().push_back(text);
    return true;
}

// The properties of DocumentProperties stored with other types, as another
// version of the program (or a damaged file) might have them.
class RetypedDocumentProperties : public IPropertiesOwner {
public:
    // Uses the ids 300, 301 and 310 of DocumentProperties in the same sets, but as string, font
    // and bool instead of int, string and int.
    RetypedDocumentProperties()
    {
        CreateLocalSet(FALSE);
        RegisterString(300, FALSE, CString("abc"), FALSE);
        RegisterFont(301, FALSE, GetDefaultFont());
        CreateOwnerSet(FALSE);
        RegisterBool(310, FALSE, TRUE);
    }
};

} // namespace

TEST_F(PropertiesTest, AnEntryStoredWithAnotherTypeLeavesItsItemAsItWas)
{
    MemoryStream stream;
    RetypedDocumentProperties().WriteRoz(stream);

    DocumentProperties read(true, true);
    // Differs from the default 1, so the check can tell an untouched item from one that was reset.
    read.SetLocalInt(300, 42);
    LoggedWarnings().clear();
    // The handler is global, so it is installed only around the reading and removed before the
    // checks, where a failed assertion would leave the test early.
    logging::SetLogMessageHandler(&CapturePropertiesWarning);
    const BOOL bRead = read.ReadRoz(stream);
    logging::SetLogMessageHandler(nullptr);

    EXPECT_TRUE(bRead);
    EXPECT_EQ(read.GetLocalInt(300), 42);
    EXPECT_EQ(read.GetLocalString(301), CString("Score"));
    EXPECT_EQ(read.GetInt(310), 2);
    // Each mismatched entry is read past by its stored type. Otherwise the entries after it would
    // be misread.
    EXPECT_EQ(stream.GetPosition(), int(stream.m_bytes.size()));
    // One warning for each entry, in stream order with the local set first. The space after the
    // number in the searched text keeps 300 from matching a longer id such as 3001.
    ASSERT_EQ(LoggedWarnings().size(), 3u);
    EXPECT_NE(LoggedWarnings()[0].find("property 300 "), std::string::npos) << LoggedWarnings()[0];
    EXPECT_NE(LoggedWarnings()[2].find("property 310 "), std::string::npos) << LoggedWarnings()[2];
}
