{ The host's connection through ODBC: the driver manager (odbc32.dll on Windows) is loaded only
  when a connection string is given, so a host without ODBC runs without it. The hand-over rows
  are written through the same connection the library gets. }
unit hostodbc;

{$mode objfpc}{$H+}

interface

uses
  dynlibs,
  sysutils,
  hostsqlite;

type
  THostOdbc = class(THostDatabase)
  private
    FEnvironment: Pointer;
    FHostDatabase: Boolean;
    procedure Check(Rc: SmallInt; HandleType: SmallInt; Subject: Pointer;
      const What: AnsiString);
    function Statement: Pointer;
    procedure Execute(Stmt: Pointer; const Sql, What: AnsiString);
  public
    constructor Connect(const ConnectionString: AnsiString);
    procedure WriteHandOver(const Rows: THandOverRows); override;
    function HandOverRowsLeft: Integer; override;
    procedure HoldCursor; override;
    procedure FinishCursor; override;
    function Close: Boolean; override;
  end;

implementation

const
  {$ifdef windows}
  OdbcLibrary = 'odbc32.dll';
  {$else}
  OdbcLibrary = 'libodbc.so.2';
  {$endif}
  SQL_HANDLE_ENV = 1;
  SQL_HANDLE_DBC = 2;
  SQL_HANDLE_STMT = 3;
  SQL_ATTR_ODBC_VERSION = 200;
  SQL_OV_ODBC3 = 3;
  SQL_NTS = -3;
  SQL_DRIVER_NOPROMPT = 0;
  SQL_PARAM_INPUT = 1;
  SQL_C_CHAR = 1;
  SQL_C_SLONG = -16;
  SQL_VARCHAR = 12;
  SQL_INTEGER = 4;

type
  SQLLEN = PtrInt;
  PSQLLEN = ^SQLLEN;
  TAllocHandle = function(HandleType: SmallInt; Input: Pointer; out Output: Pointer): SmallInt;
    {$ifdef windows}stdcall{$else}cdecl{$endif};
  TFreeHandle = function(HandleType: SmallInt; Handle: Pointer): SmallInt;
    {$ifdef windows}stdcall{$else}cdecl{$endif};
  TSetEnvAttr = function(Env: Pointer; Attribute: LongInt; Value: Pointer;
    Length: LongInt): SmallInt; {$ifdef windows}stdcall{$else}cdecl{$endif};
  TDriverConnect = function(Dbc, Window: Pointer; InText: PAnsiChar; InLength: SmallInt;
    OutText: PAnsiChar; OutMax: SmallInt; OutLength: PSmallInt; Completion: Word): SmallInt;
    {$ifdef windows}stdcall{$else}cdecl{$endif};
  TExecDirect = function(Stmt: Pointer; Text: PAnsiChar; Length: LongInt): SmallInt;
    {$ifdef windows}stdcall{$else}cdecl{$endif};
  TBindParameter = function(Stmt: Pointer; Number: Word; IoType, CType, SqlType: SmallInt;
    ColumnSize: PtrUInt; Digits: SmallInt; Value: Pointer; BufferLength: SQLLEN;
    Indicator: PSQLLEN): SmallInt; {$ifdef windows}stdcall{$else}cdecl{$endif};
  TFetch = function(Stmt: Pointer): SmallInt; {$ifdef windows}stdcall{$else}cdecl{$endif};
  TGetData = function(Stmt: Pointer; Column: Word; CType: SmallInt; Value: Pointer;
    BufferLength: SQLLEN; Indicator: PSQLLEN): SmallInt;
    {$ifdef windows}stdcall{$else}cdecl{$endif};
  TDisconnect = function(Dbc: Pointer): SmallInt; {$ifdef windows}stdcall{$else}cdecl{$endif};
  TGetDiagRec = function(HandleType: SmallInt; Handle: Pointer; Rec: SmallInt;
    State: PAnsiChar; out Native: LongInt; Message: PAnsiChar; MessageMax: SmallInt;
    out MessageLength: SmallInt): SmallInt; {$ifdef windows}stdcall{$else}cdecl{$endif};

var
  Odbc: TLibHandle = NilHandle;
  SQLAllocHandle: TAllocHandle;
  SQLFreeHandle: TFreeHandle;
  SQLSetEnvAttr: TSetEnvAttr;
  SQLDriverConnect: TDriverConnect;
  SQLExecDirect: TExecDirect;
  SQLBindParameter: TBindParameter;
  SQLFetch: TFetch;
  SQLGetData: TGetData;
  SQLDisconnect: TDisconnect;
  SQLGetDiagRec: TGetDiagRec;

procedure LoadOdbc;

  function Entry(const Name: AnsiString): Pointer;
  begin
    Result := GetProcedureAddress(Odbc, Name);
    if Result = nil then
      raise EHostDatabase.CreateFmt('%s has no %s', [OdbcLibrary, Name]);
  end;

begin
  if Odbc <> NilHandle then
    Exit;
  Odbc := LoadLibrary(OdbcLibrary);
  if Odbc = NilHandle then
    raise EHostDatabase.CreateFmt('cannot load %s: %s', [OdbcLibrary, GetLoadErrorStr]);
  Pointer(SQLAllocHandle) := Entry('SQLAllocHandle');
  Pointer(SQLFreeHandle) := Entry('SQLFreeHandle');
  Pointer(SQLSetEnvAttr) := Entry('SQLSetEnvAttr');
  Pointer(SQLDriverConnect) := Entry('SQLDriverConnect');
  Pointer(SQLExecDirect) := Entry('SQLExecDirect');
  Pointer(SQLBindParameter) := Entry('SQLBindParameter');
  Pointer(SQLFetch) := Entry('SQLFetch');
  Pointer(SQLGetData) := Entry('SQLGetData');
  Pointer(SQLDisconnect) := Entry('SQLDisconnect');
  Pointer(SQLGetDiagRec) := Entry('SQLGetDiagRec');
end;

function Succeeded(Rc: SmallInt): Boolean;
begin
  Result := (Rc = 0) or (Rc = 1);
end;

procedure THostOdbc.Check(Rc: SmallInt; HandleType: SmallInt; Subject: Pointer;
  const What: AnsiString);
var
  State: array[0..5] of AnsiChar;
  Message: array[0..1023] of AnsiChar;
  Native: LongInt;
  Length, Rec: SmallInt;
  Text: AnsiString;
begin
  if Succeeded(Rc) then
    Exit;
  Text := '';
  Rec := 1;
  while (Rec <= 10) and (SQLGetDiagRec(HandleType, Subject, Rec, @State[0], Native,
    @Message[0], SizeOf(Message), Length) = 0) do
  begin
    Text := Text + ' [' + AnsiString(PAnsiChar(@State[0])) + '] ' +
      AnsiString(PAnsiChar(@Message[0]));
    Inc(Rec);
  end;
  raise EHostDatabase.CreateFmt('%s:%s', [What, Text]);
end;

constructor THostOdbc.Connect(const ConnectionString: AnsiString);
begin
  inherited Create;
  LoadOdbc;
  FHostDatabase := Pos('SUMARIOSERVER=HOSTDB', UpperCase(ConnectionString)) > 0;
  if not Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, nil, FEnvironment)) then
    raise EHostDatabase.Create('cannot allocate an ODBC environment');
  SQLSetEnvAttr(FEnvironment, SQL_ATTR_ODBC_VERSION, Pointer(SQL_OV_ODBC3), 0);
  Check(SQLAllocHandle(SQL_HANDLE_DBC, FEnvironment, FHandle), SQL_HANDLE_ENV, FEnvironment,
    'cannot allocate an ODBC connection');
  Check(SQLDriverConnect(FHandle, nil, PAnsiChar(ConnectionString), SQL_NTS, nil, 0, nil,
    SQL_DRIVER_NOPROMPT), SQL_HANDLE_DBC, FHandle, 'cannot connect through ODBC');
end;

function THostOdbc.Statement: Pointer;
begin
  Check(SQLAllocHandle(SQL_HANDLE_STMT, FHandle, Result), SQL_HANDLE_DBC, FHandle,
    'cannot make a statement');
end;

procedure THostOdbc.Execute(Stmt: Pointer; const Sql, What: AnsiString);
var
  Rc: SmallInt;
begin
  Rc := SQLExecDirect(Stmt, PAnsiChar(Sql), SQL_NTS);
  try
    Check(Rc, SQL_HANDLE_STMT, Stmt, What);
  except
    SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
    raise;
  end;
end;

procedure THostOdbc.WriteHandOver(const Rows: THandOverRows);
const
  { The embedded host database names the host's schema.table schema__table. }
  Insert: array[Boolean] of AnsiString = (
    'insert into quela.quela_session (name, n_value, c_value) values (?, ?, ?)',
    'insert into QUELA__QUELA_SESSION (name, n_value, c_value) values (?, ?, ?)');
var
  Stmt: Pointer;
  Position: LongInt;
  RowName, Value: AnsiString;
  NameLength, ValueLength: SQLLEN;
begin
  for Position := 1 to Length(Rows) do
  begin
    RowName := '*BDE*' + Rows[Position - 1].Name;
    Value := Rows[Position - 1].Value;
    NameLength := Length(RowName);
    ValueLength := Length(Value);
    Stmt := Statement;
    SQLBindParameter(Stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, Length(RowName), 0,
      PAnsiChar(RowName), 0, @NameLength);
    SQLBindParameter(Stmt, 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, @Position, 0, nil);
    SQLBindParameter(Stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, Length(Value), 0,
      PAnsiChar(Value), 0, @ValueLength);
    Execute(Stmt, Insert[FHostDatabase], 'cannot write the hand-over rows');
    SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
  end;
end;

function THostOdbc.HandOverRowsLeft: Integer;
const
  Count: array[Boolean] of AnsiString = (
    'select count(*) from quela.quela_session where name like ''*BDE*%''',
    'SELECT COUNT(*) FROM QUELA__QUELA_SESSION WHERE NAME LIKE ''*BDE*%''');
var
  Stmt: Pointer;
  Value: LongInt;
  Indicator: SQLLEN;
begin
  Stmt := Statement;
  Execute(Stmt, Count[FHostDatabase], 'cannot read the hand-over rows');
  Value := -1;
  if Succeeded(SQLFetch(Stmt)) then
    SQLGetData(Stmt, 1, SQL_C_SLONG, @Value, 0, @Indicator);
  SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
  if Value < 0 then
    raise EHostDatabase.Create('cannot read the hand-over rows');
  Result := Value;
end;

{ The host's own cursor is shown on the embedded database's handle only. }
procedure THostOdbc.HoldCursor;
begin
  raise EHostDatabase.Create('--host-cursor needs --db');
end;

procedure THostOdbc.FinishCursor;
begin
end;

function THostOdbc.Close: Boolean;
begin
  Result := True;
  if FHandle <> nil then
  begin
    SQLDisconnect(FHandle);
    SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
    FHandle := nil;
  end;
  if FEnvironment <> nil then
    SQLFreeHandle(SQL_HANDLE_ENV, FEnvironment);
  FEnvironment := nil;
end;

end.
