// Cursors by numeric id, as Windows programs ask for them: the standard
// cursor ids mapped to Qt cursor shapes, and the cursor files of the resource
// bundle found through the cursor map. Every cursor made is kept in one cache
// by id until FreeCursorCache; callers never own or delete a cursor they get.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtGui/QCursor>

class QPixmap;
class QWidget;

namespace qv {

class CCursor {
public:
    explicit CCursor(const QCursor& cursor) : m_cursor(cursor) {}
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;
    virtual ~CCursor();

    // Sets the cursor on the widget; TRUE.
    virtual BOOL Apply(QWidget* pWidget) = 0;

    const QCursor& GetQCursor() const { return m_cursor; }

protected:
    BOOL SetOn(QWidget* pWidget) const;

private:
    QCursor m_cursor;
};

// A cursor made from a cursor file's image and hot spot.
class CNamedPixMapCursor : public CCursor {
public:
    CNamedPixMapCursor(const QPixmap& pixmap, int nHotX, int nHotY);
    ~CNamedPixMapCursor() override;
    BOOL Apply(QWidget* pWidget) override;

    // The hot spot the file gave (Qt reads -1 as "the centre").
    QPoint GetHotSpot() const { return m_ptHotSpot; }

private:
    QPoint m_ptHotSpot;
};

// A standard cursor: a Qt cursor shape.
class CThemeCursor : public CCursor {
public:
    explicit CThemeCursor(Qt::CursorShape shape);
    ~CThemeCursor() override;
    BOOL Apply(QWidget* pWidget) override;

    BYTE GetShape() const { return m_nShape; }

private:
    BYTE m_nShape;
};

// The cached cursor of an id, or null. Makes the empty cache on first use.
CCursor* FindCachedCursor(int nID);
// For a standard cursor id (32512 arrow ... 32651 help): a new cursor of its
// shape, cached under the id (an id cached already keeps the cursor it has).
// Null for any other id, caching nothing.
CCursor* CreateStandardCursor(int nID);
// The cursor file of the id's cursor-map entry as a new cursor, cached under
// the id. Null when the id has no path, the file does not open, its length is
// not 2 more than a multiple of 4, or it is shorter than its header. A file
// whose image does not decode gives an arrow.
CCursor* CreateResourceCursor(int nID);
// The cursor of an id from the cache, else a new standard cursor, else a new
// resource cursor; null when none of them has it. The id is taken as 16 bits.
CCursor* LoadCursorById(UINT nID);
// Deletes every cached cursor and the cache; a later lookup starts a new one.
void FreeCursorCache();

} // namespace qv
