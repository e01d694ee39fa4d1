{ pascal-host: the ERP host's own kind of program driving the plug-in. It opens the embedded host
  database, writes the hand-over rows, loads the library at run time and calls DBSync,
  Ex_F_RSumarioInventarioFisico and LibExit as a 32-bit Pascal host does: its default register
  convention, a one-byte Boolean whose register carries whatever was there before, a stack kept
  aligned to 4 bytes only, and the FPU's exceptions left as the Pascal run-time sets them (invalid
  operation, division by zero and overflow unmasked). Built for 64-bit x86 it calls with the
  platform's one convention, the rest alike. }
program quelahost;

{$mode objfpc}{$H+}
{$asmmode intel}

uses
  {$ifdef unix}
  cthreads,
  {$endif}
  dynlibs,
  sysutils,
  hostsqlite,
  hostodbc;

const
  Usage =
    'usage: pascal-host (--db FILE | --odbc CONNECTION) --library FILE [options]' + LineEnding +
    '  --odbc CONNECTION    the host''s connection through ODBC instead of --db' + LineEnding +
    '  --language N         hand over LANGUAGE=N (1 Portuguese, 2 Spanish, 3 English)' + LineEnding +
    '  --company N          hand over DEFAULT COMPANY=N' + LineEnding +
    '  --non-modal          open the report window without waiting for it' + LineEnding +
    '  --cycles N           load, use and unload the library N times (default 1)' + LineEnding +
    '  --host-cursor        keep a query of the host''s own open across the library''s calls' + LineEnding +
    '  --pdf FILE           batch mode: write the inventory summary to FILE, no window' + LineEnding +
    '  --xlsx FILE          batch mode: write the summary''s lines to FILE instead' + LineEnding +
    '  --inventory N        batch mode: the inventory code' + LineEnding +
    '  --basis B            batch mode: price basis 0 to 4 (default 4)' + LineEnding +
    '  --labels             batch mode: list the labels read under each product' + LineEnding;

type
  TOptions = record
    Database, Odbc, LibraryFile: AnsiString;
    HandOver: THandOverRows;
    Modal, HostCursor, Labels: Boolean;
    Cycles: Integer;
    Pdf, Xlsx, Inventory, Basis: AnsiString;
  end;

  { The registers a register-convention call starts with: the first three ordinal arguments. }
  TRegisters = record
    Eax, Edx, Ecx: LongWord;
  end;
  PRegisters = ^TRegisters;

  EUsage = class(Exception);
  EHostFailure = class(Exception)
  public
    ExitCode: Integer;
    constructor Fail(Code: Integer; const Text: AnsiString);
  end;

{ The C run-time's environment, which the library reads and writes; the Pascal run-time's own
  view is a copy taken at start. }
const
  {$ifdef windows}
  CRuntime = 'msvcrt.dll';
  {$else}
  CRuntime = 'c';
  {$endif}

function getenv(name: PAnsiChar): PAnsiChar; cdecl; external CRuntime;
{$ifdef windows}
function _putenv(assignment: PAnsiChar): LongInt; cdecl; external CRuntime;
{$else}
function setenv(name, value: PAnsiChar; overwrite: LongInt): LongInt; cdecl; external CRuntime;
function unsetenv(name: PAnsiChar): LongInt; cdecl; external CRuntime;
{$endif}

function Environment(const Name: AnsiString): AnsiString;
begin
  Result := AnsiString(getenv(PAnsiChar(Name)));
end;

{ An empty value removes the variable. }
procedure SetEnvironment(const Name, Value: AnsiString);
begin
  {$ifdef windows}
  _putenv(PAnsiChar(Name + '=' + Value));
  {$else}
  if Value = '' then
    unsetenv(PAnsiChar(Name))
  else
    setenv(PAnsiChar(Name), PAnsiChar(Value), 1);
  {$endif}
end;

constructor EHostFailure.Fail(Code: Integer; const Text: AnsiString);
begin
  inherited Create(Text);
  ExitCode := Code;
end;

{ What a compiled caller leaves in a register's upper bytes when it loads a Boolean into its
  lowest byte only. }
const
  RegisterGarbage = $A5C3E700;

{$ifdef CPUI386}
{ Calls Target the register way, with a stack 4 bytes off a 16-byte boundary at its entry (a
  compiled Pascal caller keeps it aligned to 4 bytes only, while a C compiler for the platform
  takes 16 for granted). Everything the convention lets the callee clobber is clobbered. }
procedure CallOnOddStack(Target: CodePointer; Registers: PRegisters); assembler; nostackframe;
asm
  push ebx
  push esi
  push edi
  push ebp
  mov esi, esp
  mov ebx, eax
  and esp, $FFFFFFF0
  sub esp, 8
  mov eax, [edx]
  mov ecx, [edx + 8]
  mov edx, [edx + 4]
  call ebx
  mov esp, esi
  pop ebp
  pop edi
  pop esi
  pop ebx
end;

procedure CallExport(Target: CodePointer; Eax, Edx, Ecx: PtrUInt);
var
  Registers: TRegisters;
begin
  Registers.Eax := Eax;
  Registers.Edx := Edx;
  Registers.Ecx := Ecx;
  CallOnOddStack(Target, @Registers);
end;
{$else}
type
  TEntry = procedure(First, Second, Third: Pointer); cdecl;

{ One convention serves every call: the unused arguments carry garbage all the same. }
procedure CallExport(Target: CodePointer; First, Second, Third: PtrUInt);
begin
  TEntry(Target)(Pointer(First), Pointer(Second), Pointer(Third));
end;
{$endif}

procedure Say(const Line: AnsiString);
begin
  WriteLn('pascal-host: ', Line);
  Flush(Output);
end;

function WholeNumber(const Option, Text: AnsiString; Low, High: Integer): Integer;
begin
  if not TryStrToInt(Text, Result) or (Result < Low) or (Result > High) or
    (Text <> IntToStr(Result)) then
    raise EUsage.CreateFmt('bad %s ''%s'': give a whole number from %d to %d',
      [Option, Text, Low, High]);
end;

procedure AddHandOver(var Options: TOptions; const Name, Value: AnsiString);
begin
  SetLength(Options.HandOver, Length(Options.HandOver) + 1);
  Options.HandOver[High(Options.HandOver)].Name := Name;
  Options.HandOver[High(Options.HandOver)].Value := Value;
end;

function Parse: TOptions;
var
  I: Integer;
  Arg: AnsiString;

  function Value: AnsiString;
  begin
    if I >= ParamCount then
      raise EUsage.CreateFmt('%s needs a value', [Arg]);
    Inc(I);
    Result := ParamStr(I);
  end;

begin
  Result := Default(TOptions);
  Result.Modal := True;
  Result.Cycles := 1;
  I := 1;
  while I <= ParamCount do
  begin
    Arg := ParamStr(I);
    if Arg = '--db' then
      Result.Database := Value
    else if Arg = '--odbc' then
      Result.Odbc := Value
    else if Arg = '--library' then
      Result.LibraryFile := Value
    else if Arg = '--language' then
      AddHandOver(Result, 'LANGUAGE', IntToStr(WholeNumber('language', Value, 1, 3)))
    else if Arg = '--company' then
      AddHandOver(Result, 'DEFAULT COMPANY', IntToStr(WholeNumber('company', Value, 0,
        999999999)))
    else if Arg = '--non-modal' then
      Result.Modal := False
    else if Arg = '--cycles' then
      Result.Cycles := WholeNumber('cycles', Value, 1, 1000)
    else if Arg = '--host-cursor' then
      Result.HostCursor := True
    else if Arg = '--pdf' then
      Result.Pdf := Value
    else if Arg = '--xlsx' then
      Result.Xlsx := Value
    else if Arg = '--inventory' then
      Result.Inventory := IntToStr(WholeNumber('inventory', Value, 0, 999999999))
    else if Arg = '--basis' then
      Result.Basis := IntToStr(WholeNumber('basis', Value, 0, 4))
    else if Arg = '--labels' then
      Result.Labels := True
    else
      raise EUsage.CreateFmt('unknown option ''%s''', [Arg]);
    Inc(I);
  end;
  if ((Result.Database = '') = (Result.Odbc = '')) or (Result.LibraryFile = '') then
    raise EUsage.Create('--library and one of --db and --odbc are required');
  if (Result.Pdf <> '') and (Result.Xlsx <> '') then
    raise EUsage.Create('--pdf and --xlsx exclude each other');
  if ((Result.Pdf <> '') or (Result.Xlsx <> '')) and (Result.Inventory = '') then
    raise EUsage.Create('a batch run needs --inventory');
end;

{ The file a batch run writes; empty when the window is asked for. }
function BatchTarget(const Options: TOptions): AnsiString;
begin
  Result := Options.Pdf + Options.Xlsx;
end;

function HaveDisplay: Boolean;
begin
  {$ifdef windows}
  Result := True;
  {$else}
  Result := (Environment('DISPLAY') <> '') or
    (Environment('WAYLAND_DISPLAY') <> '') or
    (Environment('QT_QPA_PLATFORM') <> '');
  {$endif}
end;

{ The entry points take nothing but the modal flag, so a batch request travels in the process
  environment, and so does its outcome. }
procedure HandOverBatchRequest(const Options: TOptions);
const
  LabelsFlag: array[Boolean] of AnsiString = ('0', '1');
begin
  SetEnvironment('SUMARIO_BATCH_XLSX', Options.Xlsx);
  SetEnvironment('SUMARIO_BATCH_PDF', Options.Pdf);
  SetEnvironment('SUMARIO_BATCH_INVENTORY', Options.Inventory);
  SetEnvironment('SUMARIO_BATCH_BASIS', Options.Basis);
  SetEnvironment('SUMARIO_BATCH_TABLE', '');
  SetEnvironment('SUMARIO_BATCH_LABELS', LabelsFlag[Options.Labels]);
  { The request is this process's own: a program it starts inherits the variables only. }
  SetEnvironment('SUMARIO_BATCH_PROCESS', IntToStr(GetProcessID));
  SetEnvironment('SUMARIO_BATCH_STATUS', '');
end;

function FloatingPointSettings: AnsiString;
begin
  { The exception flags apart, which anything the host itself runs may raise. }
  Result := Format('x87 control word $%.4x, MXCSR $%.8x', [Get8087CW, GetMXCSR and $FFC0]);
end;

{ The library computes with settings of its own inside each call and gives the host's back. }
procedure ExpectSettings(const Settings, After: AnsiString);
begin
  if FloatingPointSettings <> Settings then
    raise EHostFailure.Fail(3, 'after ' + After + ' the floating-point settings are ' +
      FloatingPointSettings + ', not the host''s ' + Settings);
end;

function EntryPoint(Lib: TLibHandle; const Name: AnsiString): CodePointer;
begin
  Result := GetProcedureAddress(Lib, Name);
  if Result = nil then
    raise EHostFailure.Fail(2, 'the library does not export ' + Name);
end;

{ One life of the library in the host: load, synchronise, open the report, release, unload.
  False when a batch request was not written. }
function RunLibrary(const Options: TOptions; Database: THostDatabase): Boolean;
const
  ModalFlag: array[Boolean] of PtrUInt = (0, 1);
var
  Lib: TLibHandle;
  DBSync, ShowReport, LibExit: CodePointer;
  Settings: AnsiString;
begin
  if BatchTarget(Options) <> '' then
    HandOverBatchRequest(Options);
  Settings := FloatingPointSettings;
  Say('floating-point settings: ' + Settings);
  Lib := LoadLibrary(Options.LibraryFile);
  if Lib = NilHandle then
    raise EHostFailure.Fail(2, 'cannot load the library: ' + GetLoadErrorStr);
  ExpectSettings(Settings, 'loading the library');
  DBSync := EntryPoint(Lib, 'DBSync');
  ShowReport := EntryPoint(Lib, 'Ex_F_RSumarioInventarioFisico');
  LibExit := EntryPoint(Lib, 'LibExit');

  if Options.HostCursor then
    Database.HoldCursor;
  CallExport(DBSync, 0, PtrUInt(Database.Handle), 0);
  ExpectSettings(Settings, 'DBSync');
  Say('DBSync returned');
  CallExport(ShowReport, 0, RegisterGarbage or ModalFlag[Options.Modal], RegisterGarbage);
  ExpectSettings(Settings, 'the report call');
  Say('report call returned');
  Result := (BatchTarget(Options) = '') or (Environment('SUMARIO_BATCH_STATUS') = 'ok');
  CallExport(LibExit, RegisterGarbage, RegisterGarbage, RegisterGarbage);
  ExpectSettings(Settings, 'LibExit');
  Say('LibExit returned');
  if not UnloadLibrary(Lib) then
    raise EHostFailure.Fail(2, 'cannot unload the library');
  ExpectSettings(Settings, 'unloading the library');
  Say('library unloaded');
  { The host's own query runs on after the library has gone, then ends. }
  Database.FinishCursor;
end;

function Run(const Options: TOptions): Integer;
var
  Database: THostDatabase;
  Cycle, Left: Integer;
begin
  if (Options.Odbc = '') and not FileExists(Options.Database) then
    raise EHostFailure.Fail(2, 'no host database at ' + Options.Database);
  try
    if Options.Odbc = '' then
      Database := THostDatabase.Open(Options.Database)
    else
    begin
      Database := THostOdbc.Connect(Options.Odbc);
      { The library's connection speaks to whatever the host hands over. }
      SetEnvironment('SUMARIO_DB_BACKEND', 'odbc');
      if Pos('SUMARIOSERVER=HOSTDB', UpperCase(Options.Odbc)) > 0 then
        SetEnvironment('SUMARIO_ODBC_SERVER', 'hostdb');
    end;
  except
    on E: EHostDatabase do
      raise EHostFailure.Fail(2, E.Message);
  end;
  try
    for Cycle := 1 to Options.Cycles do
    begin
      Database.WriteHandOver(Options.HandOver);
      if not RunLibrary(Options, Database) then
      begin
        WriteLn(StdErr, 'pascal-host: the summary was not written to ', BatchTarget(Options));
        Exit(4);
      end;
    end;
    if BatchTarget(Options) <> '' then
      Say('summary written to ' + BatchTarget(Options));
    { The library is gone: the connection must still serve the host, and the library has
      taken the rows it was handed. }
    try
      Left := Database.HandOverRowsLeft;
    except
      on E: EHostDatabase do
        raise EHostFailure.Fail(3, 'the connection is not usable after the library was ' +
          'unloaded: ' + E.Message);
    end;
    Say(IntToStr(Left) + ' hand-over rows left');
    if not Database.Close then
      raise EHostFailure.Fail(3, 'the library left statements open on the host''s connection');
    Result := 0;
  finally
    Database.Free;
  end;
end;

var
  Options: TOptions;
begin
  try
    Options := Parse;
  except
    on E: EUsage do
    begin
      WriteLn(StdErr, 'pascal-host: ', E.Message);
      Write(StdErr, Usage);
      Halt(1);
    end;
  end;
  { A batch run shows no window, so it needs no display either. }
  if (BatchTarget(Options) <> '') and not HaveDisplay then
    SetEnvironment('QT_QPA_PLATFORM', 'offscreen');
  if not HaveDisplay then
  begin
    Say('no display, so the report window cannot open');
    Halt(0);
  end;
  try
    ExitCode := Run(Options);
  except
    on E: EHostFailure do
    begin
      WriteLn(StdErr, 'pascal-host: ', E.Message);
      ExitCode := E.ExitCode;
    end;
    on E: Exception do
    begin
      WriteLn(StdErr, 'pascal-host: ', E.Message);
      ExitCode := 2;
    end;
  end;
end.
