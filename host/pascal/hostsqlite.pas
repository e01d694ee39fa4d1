{ The host's own use of the embedded host database: its connection, the hand-over rows it writes
  for the library, a cursor of its own kept open across the library's calls. Straight on
  SQLite's C API, as a host that reaches its database through a C driver would. }
unit hostsqlite;

{$mode objfpc}{$H+}

interface

uses
  sysutils;

type
  EHostDatabase = class(Exception);

  THandOverRow = record
    Name: AnsiString;
    Value: AnsiString;
  end;
  THandOverRows = array of THandOverRow;

  { The connection the host hands over: an sqlite3* here, an ODBC connection handle in
    hostodbc. }
  THostDatabase = class
  private
    FPath: AnsiString;
    FCursor: Pointer;
    procedure Fail(const What: AnsiString);
  protected
    FHandle: Pointer;
  public
    constructor Open(const Path: AnsiString);
    destructor Destroy; override;
    procedure WriteHandOver(const Rows: THandOverRows); virtual;
    function HandOverRowsLeft: Integer; virtual;
    { A query of the host's own, stepped to its first row, left open. }
    procedure HoldCursor; virtual;
    { Reads the held query to its end and finishes it. }
    procedure FinishCursor; virtual;
    { False when statements were still open on the connection. }
    function Close: Boolean; virtual;
    property Handle: Pointer read FHandle;
  end;

implementation

const
  {$ifdef windows}
  SqliteLibrary = 'sqlite3.dll';
  {$else}
  SqliteLibrary = 'sqlite3';
  {$endif}
  SQLITE_OK = 0;
  SQLITE_ROW = 100;
  SQLITE_DONE = 101;
  SQLITE_OPEN_READWRITE = 2;
  SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE = 1006;
  { The library copies the text at once. }
  SQLITE_TRANSIENT = Pointer(-1);

function sqlite3_open_v2(filename: PAnsiChar; out db: Pointer; flags: LongInt;
  vfs: PAnsiChar): LongInt; cdecl; external SqliteLibrary;
function sqlite3_close(db: Pointer): LongInt; cdecl; external SqliteLibrary;
function sqlite3_close_v2(db: Pointer): LongInt; cdecl; external SqliteLibrary;
function sqlite3_errmsg(db: Pointer): PAnsiChar; cdecl; external SqliteLibrary;
function sqlite3_busy_timeout(db: Pointer; ms: LongInt): LongInt; cdecl; external SqliteLibrary;
function sqlite3_db_config(db: Pointer; op: LongInt): LongInt; cdecl; varargs;
  external SqliteLibrary;
function sqlite3_exec(db: Pointer; sql: PAnsiChar; callback: Pointer; argument: Pointer;
  errmsg: Pointer): LongInt; cdecl; external SqliteLibrary;
function sqlite3_prepare_v2(db: Pointer; sql: PAnsiChar; bytes: LongInt; out stmt: Pointer;
  tail: Pointer): LongInt; cdecl; external SqliteLibrary;
function sqlite3_step(stmt: Pointer): LongInt; cdecl; external SqliteLibrary;
function sqlite3_finalize(stmt: Pointer): LongInt; cdecl; external SqliteLibrary;
function sqlite3_bind_text(stmt: Pointer; index: LongInt; text: PAnsiChar; bytes: LongInt;
  destructor_: Pointer): LongInt; cdecl; external SqliteLibrary;
function sqlite3_bind_int(stmt: Pointer; index: LongInt; value: LongInt): LongInt; cdecl;
  external SqliteLibrary;
function sqlite3_column_int(stmt: Pointer; column: LongInt): LongInt; cdecl; external SqliteLibrary;

constructor THostDatabase.Open(const Path: AnsiString);
var
  Message: AnsiString;
begin
  inherited Create;
  FPath := Path;
  { SQLite reads the file only at the first statement: one that is no database fails here.
    Others work on the same file: from that first statement on, wait for their write to end. }
  if (sqlite3_open_v2(PAnsiChar(Path), FHandle, SQLITE_OPEN_READWRITE, nil) <> SQLITE_OK) or
    (sqlite3_busy_timeout(FHandle, 5000) <> SQLITE_OK) or
    (sqlite3_prepare_v2(FHandle, 'SELECT count(*) FROM sqlite_schema', -1, FCursor, nil) <>
    SQLITE_OK) or (sqlite3_step(FCursor) <> SQLITE_ROW) then
  begin
    if FHandle <> nil then
      Message := sqlite3_errmsg(FHandle)
    else
      Message := 'out of memory';
    Close;
    raise EHostDatabase.CreateFmt('cannot open the host database %s: %s', [Path, Message]);
  end;
  sqlite3_finalize(FCursor);
  FCursor := nil;
  { This host reaches the file through SQLite's own file access, which keeps no page checksums:
    what it writes, and what the library writes on its connection, stays in the write-ahead log,
    guarded by SQLite's own sums of its frames, until an opener that keeps the checksums (the
    C stand-in, the hostdb tool, the library's own login) copies it into the file. }
  sqlite3_db_config(FHandle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nil);
  sqlite3_exec(FHandle, 'PRAGMA wal_autocheckpoint=0', nil, nil, nil);
end;

destructor THostDatabase.Destroy;
begin
  Close;
  inherited Destroy;
end;

procedure THostDatabase.Fail(const What: AnsiString);
begin
  raise EHostDatabase.CreateFmt('%s: %s', [What, AnsiString(sqlite3_errmsg(FHandle))]);
end;

procedure THostDatabase.WriteHandOver(const Rows: THandOverRows);
var
  Stmt: Pointer;
  Position, Rc: Integer;
  RowName: AnsiString;
begin
  { The rows are this session's own, as on the host's Oracle: a temporary table of the
    connection, named and shaped as the host's table, hides that table from this connection
    alone, and goes with the connection however it ends. }
  if (sqlite3_exec(FHandle, 'CREATE TEMP TABLE IF NOT EXISTS QUELA__QUELA_SESSION AS ' +
    'SELECT * FROM main.QUELA__QUELA_SESSION WHERE 0', nil, nil, nil) <> SQLITE_OK) and
    (Length(Rows) > 0) then
    Fail('cannot write the hand-over rows');
  for Position := 1 to Length(Rows) do
  begin
    RowName := '*BDE*' + Rows[Position - 1].Name;
    if sqlite3_prepare_v2(FHandle,
      'INSERT INTO QUELA__QUELA_SESSION (NAME, N_VALUE, C_VALUE) VALUES (?, ?, ?)', -1, Stmt,
      nil) <> SQLITE_OK then
      Fail('cannot write the hand-over rows');
    sqlite3_bind_text(Stmt, 1, PAnsiChar(RowName), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(Stmt, 2, Position);
    sqlite3_bind_text(Stmt, 3, PAnsiChar(Rows[Position - 1].Value), -1, SQLITE_TRANSIENT);
    Rc := sqlite3_step(Stmt);
    sqlite3_finalize(Stmt);
    if Rc <> SQLITE_DONE then
      Fail('cannot write the hand-over rows');
  end;
end;

function THostDatabase.HandOverRowsLeft: Integer;
var
  Stmt: Pointer;
begin
  Result := -1;
  if (sqlite3_prepare_v2(FHandle,
    'SELECT COUNT(*) FROM QUELA__QUELA_SESSION WHERE NAME LIKE ''*BDE*%''', -1, Stmt,
    nil) = SQLITE_OK) and (sqlite3_step(Stmt) = SQLITE_ROW) then
    Result := sqlite3_column_int(Stmt, 0);
  sqlite3_finalize(Stmt);
  if Result < 0 then
    Fail('cannot read the hand-over rows');
end;

procedure THostDatabase.HoldCursor;
begin
  FinishCursor;
  if (sqlite3_prepare_v2(FHandle, 'SELECT name FROM sqlite_schema', -1, FCursor, nil) <>
    SQLITE_OK) or (sqlite3_step(FCursor) <> SQLITE_ROW) then
    Fail('cannot open the host''s cursor');
end;

procedure THostDatabase.FinishCursor;
var
  Rc: Integer;
begin
  if FCursor = nil then
    Exit;
  repeat
    Rc := sqlite3_step(FCursor);
  until Rc <> SQLITE_ROW;
  sqlite3_finalize(FCursor);
  FCursor := nil;
  if Rc <> SQLITE_DONE then
    Fail('the host''s cursor failed');
end;

function THostDatabase.Close: Boolean;
begin
  Result := True;
  if FCursor <> nil then
    sqlite3_finalize(FCursor);
  FCursor := nil;
  if FHandle = nil then
    Exit;
  Result := sqlite3_close(FHandle) = SQLITE_OK;
  if not Result then
    sqlite3_close_v2(FHandle);
  FHandle := nil;
end;

end.
