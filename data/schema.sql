-- The catalogue's four tables. Dates are ISO 8601 text ("YYYY-MM-DD HH:MM:SS") so
-- that MAX() and comparisons work on the text.

-- One row per searchable site. SearchID comes from the update server and is never
-- made here. SearchType: 0 = search by posted form (PostData to ActionURL),
-- 1 = search by address (ActionURL), anything above 1 = retired, listed in red.
-- "NAKITA" in PostData or ActionURL stands for the search term.
CREATE TABLE tblSearch (
    SearchID   INTEGER PRIMARY KEY,
    SearchName TEXT,
    SearchURL  TEXT,
    SearchType INTEGER,
    PostData   TEXT,
    ActionURL  TEXT,
    LastUpdate TEXT
);

-- Named pictures; the program asks for "Banner" and "Splash" in any case.
-- ImageLink may hold "<GUID>", replaced by the installation GUID.
CREATE TABLE tblImage (
    IMGID      INTEGER PRIMARY KEY,
    ImageName  TEXT COLLATE NOCASE,
    Image      BLOB,
    ImageLink  TEXT,
    LastUpdate TEXT
);

-- One row: the installation GUID, 38 characters with braces.
CREATE TABLE tblGUID (
    User_GUID TEXT
);

-- One row: the update server's three request addresses.
CREATE TABLE tblSiteData (
    SiteUpdateDB   TEXT,
    SiteUpdateIMG  TEXT,
    SiteUpdateURLs TEXT,
    LastUpdate     TEXT
);
