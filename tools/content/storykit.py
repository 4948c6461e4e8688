"""storykit: building episode scripts and story tables from Python, and checking them.

The game reads episodes as JSON arrays of story records (src/data/VNStoryData.h). Writing those by
hand means counting INDEX numbers, keeping branch marks and caption records in step with the choice
table, and remembering which integer each effect is. This module does the bookkeeping:

  - Schema: the record layouts (field names, types, enumeration members) are read from the game's
    own headers, so effect names are spelled as in the code and every written field is checked
    against the field list the game reads.
  - Episode: records are added in play order; INDEX numbers, branch marks (SELECT_TYPE), caption
    records and choice-table rows (SELECT) follow from `ask` / `option` / `join`.
  - Checks: every record against the schema, INDEX 1..n, a walk of every path through the choices
    with the player's own stepping rules (a caption record is never shown, every other record is
    reached, every path ends at the last record or at an escape), and the four languages of every
    line (same markup, same "{0}" placeholders, styles closed in order).
  - Output: one JSON file per episode, the tables, and a coverage report of which effect, picture,
    sound and text feature is used where.

Standard library only.
"""

from __future__ import annotations

import json
import re
from dataclasses import dataclass, field
from pathlib import Path
from typing import Any, Callable

LANGUAGES = ("KOREAN", "ENGLISH", "SPANISH", "RUSSIAN")

# ==== schema from the headers ======================================================================


@dataclass
class FieldType:
    kind: str  # "int", "float", "bool", "string", "enum", "record", "list"
    name: str = ""  # enum or record name; for lists the element's FieldType is `item`
    item: "FieldType | None" = None


@dataclass
class RecordSchema:
    name: str
    fields: dict[str, FieldType]  # in declaration order
    enums: dict[str, dict[str, int]]  # nested enumerations: name -> member -> value


_SCALARS = {"int": "int", "int64_t": "int", "float": "float", "double": "float", "bool": "bool",
            "std::string": "string"}


def _strip_comments(text: str) -> str:
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def _parse_enum(body: str) -> dict[str, int]:
    members: dict[str, int] = {}
    for part in body.split(","):
        part = part.strip()
        if not part:
            continue
        name, _, value = part.partition("=")
        members[name.strip()] = int(value.strip())
    return members


def load_schema(headers: list[Path]) -> dict[str, RecordSchema]:
    """The records declared with QM_RECORD in the given headers, by struct name."""
    raw: dict[str, tuple[dict[str, str], list[str], dict[str, dict[str, int]]]] = {}
    for header in headers:
        text = _strip_comments(header.read_text(encoding="utf-8"))
        for m in re.finditer(r"\bstruct\s+(\w+)\s*\{", text):
            name = m.group(1)
            # The struct body runs to the matching closing brace.
            depth, i = 1, m.end()
            while depth and i < len(text):
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            body = text[m.end() : i - 1]
            enums = {e.group(1): _parse_enum(e.group(2))
                     for e in re.finditer(r"QM_NESTED_ENUM\(\s*(\w+)\s*,(.*?)\)", body, flags=re.S)}
            rec = re.search(r"QM_RECORD\(\s*\w+\s*,(.*?)\)", body, flags=re.S)
            if not rec:
                continue
            order = [f.strip() for f in rec.group(1).split(",") if f.strip()]
            types: dict[str, str] = {}
            scrubbed = re.sub(r"QM_(NESTED_ENUM|RECORD)\(.*?\)", "", body, flags=re.S)
            for decl in scrubbed.split(";"):
                decl = " ".join(decl.split())
                dm = re.match(r"^((?:std::vector<[\w:]+>)|[\w:]+)\s+(.+)$", decl)
                if not dm or "(" in decl:
                    continue
                for declarator in dm.group(2).split(","):
                    member = declarator.split("=")[0].strip()
                    if re.fullmatch(r"\w+", member):
                        types[member] = dm.group(1)
            raw[name] = (types, order, enums)

    def to_type(cpp: str, enums: dict[str, dict[str, int]]) -> FieldType:
        vm = re.fullmatch(r"std::vector<([\w:]+)>", cpp)
        if vm:
            return FieldType("list", item=to_type(vm.group(1), enums))
        if cpp in _SCALARS:
            return FieldType(_SCALARS[cpp])
        if cpp in enums:
            return FieldType("enum", cpp)
        if cpp in raw:
            return FieldType("record", cpp)
        raise ValueError(f"unknown field type {cpp}")

    schemas: dict[str, RecordSchema] = {}
    for name, (types, order, enums) in raw.items():
        fields = {f: to_type(types[f], enums) for f in order}
        schemas[name] = RecordSchema(name, fields, enums)
    return schemas


def check_value(schemas: dict[str, RecordSchema], record: str, value: Any, where: str,
                one_object_lists: tuple[str, ...] = ()) -> list[str]:
    """Problems of `value` read as a `record` object: unknown keys, wrong types, unknown members."""
    problems: list[str] = []
    schema = schemas[record]
    if not isinstance(value, dict):
        return [f"{where}: is {type(value).__name__}, expected an object"]
    for key, v in value.items():
        ft = schema.fields.get(key)
        if ft is None:
            problems.append(f"{where}.{key}: is not a field of {record}")
            continue
        if ft.kind == "list" and key in one_object_lists:
            ft = ft.item  # one object in the file, a one-element list in memory
        problems += _check_field(schemas, schema, ft, v, f"{where}.{key}")
    return problems


def _check_field(schemas, schema: RecordSchema, ft: FieldType, v: Any, where: str) -> list[str]:
    if ft.kind == "int":
        return [] if isinstance(v, int) and not isinstance(v, bool) else [f"{where}: expected a whole number"]
    if ft.kind == "float":
        ok = isinstance(v, (int, float)) and not isinstance(v, bool)
        return [] if ok else [f"{where}: expected a number"]
    if ft.kind == "bool":
        return [] if isinstance(v, bool) else [f"{where}: expected true or false"]
    if ft.kind == "string":
        return [] if isinstance(v, str) else [f"{where}: expected text"]
    if ft.kind == "enum":
        members = schema.enums[ft.name]
        if isinstance(v, bool) or not isinstance(v, int) or v not in members.values():
            return [f"{where}: {v!r} is no member of {schema.name}::{ft.name}"]
        return []
    if ft.kind == "record":
        return check_value(schemas, ft.name, v, where)
    if ft.kind == "list":
        if not isinstance(v, list):
            return [f"{where}: expected a list"]
        out = []
        for i, item in enumerate(v):
            out += _check_field(schemas, schema, ft.item, item, f"{where}[{i}]")
        return out
    return [f"{where}: unhandled type {ft.kind}"]


# ==== texts ========================================================================================


def T(english: str, korean: str, spanish: str, russian: str) -> dict[str, str]:
    """One text in the four languages of the game (keys as in the records and tables)."""
    return {"KOREAN": korean, "ENGLISH": english, "SPANISH": spanish, "RUSSIAN": russian}


_MARKUP = re.compile(r"\[(?:[0-9A-Fa-f]{6}|-|/?[biusc])\]")


def markup_of(text: str) -> list[str]:
    """The markup symbols of a line, colours reduced to "[colour]" (translations may differ)."""
    return ["[colour]" if re.fullmatch(r"\[[0-9A-Fa-f]{6}\]", s) else s for s in _MARKUP.findall(text)]


def text_problems(text: dict[str, str], where: str) -> list[str]:
    """A line must exist in every language or none, with the same markup and "{0}" in each."""
    problems = []
    present = [lang for lang in LANGUAGES if text.get(lang)]
    if present and len(present) != len(LANGUAGES):
        missing = [lang for lang in LANGUAGES if lang not in present]
        problems.append(f"{where}: no text in {', '.join(missing)}")
    if not present:
        return problems
    ref = text["ENGLISH"]
    for lang in LANGUAGES:
        t = text.get(lang, "")
        if sorted(markup_of(t)) != sorted(markup_of(ref)):
            problems.append(f"{where}: {lang} markup {markup_of(t)} differs from ENGLISH {markup_of(ref)}")
        if t.count("{0}") == 0 and ref.count("{0}") > 0 or t.count("{0}") > 0 and ref.count("{0}") == 0:
            problems.append(f"{where}: {lang} and ENGLISH disagree on the user-name placeholder")
        if re.search(r"\{(?!0\})", t):
            problems.append(f"{where}: {lang} has a brace that is not the user-name placeholder")
        # Opening and closing styles must pair up in order, so the dialogue box types them whole.
        stack = []
        for sym in markup_of(t):
            if sym in ("[b]", "[i]", "[u]", "[s]", "[c]", "[colour]"):
                stack.append(sym)
            elif sym == "[-]":
                if not stack or stack[-1] != "[colour]":
                    problems.append(f"{where}: {lang} closes a colour that is not open")
                else:
                    stack.pop()
            else:
                opening = "[" + sym[2:]
                if not stack or stack[-1] != opening:
                    problems.append(f"{where}: {lang} closes {sym} out of order")
                else:
                    stack.pop()
        if stack:
            problems.append(f"{where}: {lang} leaves {stack} open")
    return problems


# ==== building an episode ==========================================================================


@dataclass
class Episode:
    """An episode under construction: records in play order, numbered from 1."""

    name: str  # the direction file name ("PROLOGUE")
    enums: dict[str, dict[str, dict[str, int]]]  # record -> enum -> member -> value
    records: list[dict[str, Any]] = field(default_factory=list)
    options: list[dict[str, Any]] = field(default_factory=list)  # choice-table rows
    mark: int = 0  # branch mark of the records being added; 0 for the common part
    _last_mark: int = 0
    _group: int = 0  # the choice whose options are being added
    _option_count: int = 0

    def _enum(self, record: str, enum: str, member: str | int) -> int:
        if isinstance(member, int):
            return member
        return self.enums[record][enum][member]

    # ---- parts of a record -------------------------------------------------------------------

    def bg(self, image: str, effect: str = "None", duration: float = 0, value: float = 0) -> dict:
        return {"IMAGE_NAME": image, "EFFECT": self._enum("VNBackgroundData", "kEFFECT", effect),
                "DURATION": duration, "VALUE": value}

    def char(self, code: int, body: int = 1, face: int = 1, emotion: int = 0, effect: str = "None",
             position: str = "Center", duration: float = 0, mouth: bool | None = None) -> dict:
        # MOUTH is decided in `say` when not given: true (no moving mouth) unless the character speaks.
        c = {"CODE": code, "BODY": body, "FACE": face, "MOUTH": mouth, "EMOTION": emotion,
             "EFFECT": self._enum("VNCharacterData", "kEFFECT", effect),
             "POSITION": self._enum("VNCharacterData", "kPOSITION", position), "DURATION": duration}
        return c

    def illust(self, image: str, type_: str = "Illust", effect: str = "None", duration: float = 0,
               x: int = 0, y: int = 0, value: float = 0) -> dict:
        return {"TYPE": self._enum("VNIllustData", "kTYPE", type_), "IMAGE_NAME": image,
                "EFFECT": self._enum("VNIllustData", "kEFFECT", effect), "DURATION": duration,
                "POS_X": x, "POS_Y": y, "VALUE": value}

    def screen(self, image: str = "", effect: str = "None", duration: float = 0, value: float = 0) -> dict:
        return {"IMAGE_NAME": image, "EFFECT": self._enum("VNScreenData", "kEFFECT", effect),
                "DURATION": duration, "VALUE": value}

    # ---- records -----------------------------------------------------------------------------

    def say(self, speaker: int, text: dict[str, str], *, chip: int | None = None, box: str = "BottomTalkBox",
            auto: bool = False, speed: float = 0, bg: dict | None = None, char: dict | None = None,
            illust: dict | None = None, screen: dict | None = None, bgm: str = "", sfx: str = "",
            vib: int = 0, escape: str = "None") -> int:
        """Adds one record: `speaker` is the NAME_CODE (0 narration, 1 the player, 2.. the others).
        The player's own lines get her face chip unless she is shown. Returns the INDEX."""
        index = len(self.records) + 1
        rec: dict[str, Any] = {"INDEX": index}
        if bgm or sfx:
            rec["SOUND"] = {"BGM": bgm, "SFX": sfx}
        if vib:
            rec["VIB"] = vib
        if bg:
            rec["BG"] = bg
        if char:
            char = dict(char)
            if char["MOUTH"] is None:
                char["MOUTH"] = char["CODE"] != speaker
            rec["CHARACTER"] = char
        if illust:
            rec["ILLUST"] = illust
        if screen:
            rec["SCREEN_EFFECT"] = screen
        if chip is None:
            chip = 1 if speaker == 1 and not (char and char["CODE"] == 1) else 0
        rec["SCRIPT"] = {"SPEED": speed, "SELECT_TYPE": self.mark, "NAME_CODE": speaker, "FACE_CHIP": chip,
                         "AUTO": auto, "TYPE": self._enum("VNScriptData", "kTYPE", box), **text}
        if escape != "None":
            rec["ESCAPE"] = self._enum("VNStoryData", "kESCAPE", escape)
        self.records.append(rec)
        return index

    def ask(self, group: int, time_limit: float = 0) -> None:
        """The last record asks choice `group` after its line; options follow with `option`."""
        last = self.records[-1]
        last["SELECT"] = {"GROUP_CODE": group, "TIME_LIMIT": time_limit}
        self._group = group
        self._option_count = 0

    def option(self, caption: dict[str, str]) -> None:
        """Starts the next option of the current choice: its caption record (the button text,
        never played) and a new branch mark for the records added after it."""
        self._last_mark += 1
        self.mark = self._last_mark
        self._option_count += 1
        index = len(self.records) + 1
        self.records.append({"INDEX": index, "SCRIPT": {
            "SPEED": 0, "SELECT_TYPE": self.mark, "NAME_CODE": 0, "FACE_CHIP": 0, "AUTO": False,
            "TYPE": self._enum("VNScriptData", "kTYPE", "BottomTalkBox"), **caption}})
        # Every sample option is free and grants nothing.
        self.options.append({"GROUP_CODE": self._group, "SELECT_INDEX": self._group * 10 + self._option_count,
                             "BUTTON_INDEX": index, "AD": False, "OR": False, "IF": [],
                             "PAY": {"NEED_INDEX": 0, "NEED_QTY": 0}, "REWARD": []})

    def join(self) -> None:
        """The branches of the current choice end; the common part goes on."""
        self.mark = 0
        self._group = 0

    # ---- variants ------------------------------------------------------------------------------

    def with_story_effects(self, rename: Callable[[str], str]) -> list[dict[str, Any]]:
        """The records with every story sound-effect name passed through `rename` ("1" stays)."""
        out = json.loads(json.dumps(self.records))
        for rec in out:
            sound = rec.get("SOUND")
            if sound and sound["SFX"] not in ("", "1"):
                sound["SFX"] = rename(sound["SFX"])
        return out


# ==== the player's walk ============================================================================


@dataclass
class WalkResult:
    path: list[int]  # INDEX of every record shown, in order
    picks: list[int]  # SELECT_INDEX of the options taken
    end: str  # "end" (no next record), "escape:N", or "stuck"


_PROLOGUE_ESCAPE = 1  # VNStoryData::kESCAPE::Prologue


def walk_all(records: list[dict], options: list[dict]) -> list[WalkResult]:
    """Every way through an episode as played from the content bundle: the stepping rules of the
    script player (MoveToNext, MoveToSelect: a finished branch passes over the other options'
    records; a prologue marker is passed over), taking each option of each choice in turn."""
    by_index = {r["INDEX"]: r for r in records}

    def mark(i: int) -> int:
        r = by_index.get(i)
        return r["SCRIPT"].get("SELECT_TYPE", 0) if r else 0

    def run(picks: list[int]) -> tuple[WalkResult, dict | None]:
        st = {"index": 0, "state": "Talk", "escape": 0}
        path: list[int] = []
        taken: list[int] = []

        def move_to_next(nxt: int) -> bool:
            if st["escape"]:
                return False
            prev = st["index"]
            st["index"] = nxt
            data = by_index.get(nxt)
            if not data:
                return False
            if st["state"] == "SelectTalk":
                b = mark(prev)
                if b != 0 and b != mark(nxt):
                    while mark(st["index"]) != 0:
                        st["index"] += 1
                        if st["index"] not in by_index:
                            return False
                    st["state"] = "Talk"
                    data = by_index[st["index"]]
            st["escape"] = data.get("ESCAPE", 0)
            path.append(data["INDEX"])
            if data.get("SELECT", {}).get("GROUP_CODE", 0):
                st["state"] = "Select"
            return True

        def move_to_select(cur: int, nxt: int) -> bool:
            st["state"] = "SelectTalk"
            if cur not in by_index or nxt not in by_index:
                return False
            if mark(cur) != 0 and mark(cur) != mark(nxt):
                while mark(nxt) != 0:
                    nxt += 1
                    if nxt not in by_index:
                        return False
                st["state"] = "Talk"
            return move_to_next(nxt)

        move_to_next(1)
        pick_no = 0
        for _ in range(10000):
            if st["state"] == "Select":
                group = by_index[st["index"]]["SELECT"]["GROUP_CODE"]
                choices = [o for o in options if o["GROUP_CODE"] == group]
                if not choices:
                    return WalkResult(path, taken, "stuck"), None
                if pick_no >= len(picks):
                    return WalkResult(path, taken, "fork"), {"count": len(choices)}
                o = choices[picks[pick_no]]
                pick_no += 1
                taken.append(o["SELECT_INDEX"])
                if not move_to_select(st["index"], o["BUTTON_INDEX"] + 1):
                    return WalkResult(path, taken, "stuck"), None
                continue
            if not move_to_next(st["index"] + 1):
                if st["escape"] == _PROLOGUE_ESCAPE:
                    # Played from the content bundle, the prologue marker is passed over.
                    st["escape"] = 0
                    continue
                end = f"escape:{st['escape']}" if st["escape"] else "end"
                return WalkResult(path, taken, end), None
        return WalkResult(path, taken, "loop"), None

    results: list[WalkResult] = []
    pending: list[list[int]] = [[]]
    while pending:
        picks = pending.pop(0)
        result, fork = run(picks)
        if fork:
            pending += [picks + [k] for k in range(fork["count"])]
        else:
            results.append(result)
    return results


def walk_problems(records: list[dict], options: list[dict], where: str) -> list[str]:
    problems = []
    indexes = [r["INDEX"] for r in records]
    if indexes != list(range(1, len(records) + 1)):
        problems.append(f"{where}: INDEX does not run 1..{len(records)} in order")
    captions = {o["BUTTON_INDEX"] for o in options}
    last = max(indexes) if indexes else 0
    seen: set[int] = set()
    for result in walk_all(records, options):
        label = f"{where} (options {result.picks})"
        if result.end in ("stuck", "loop"):
            problems.append(f"{label}: the walk is {result.end} at {result.path[-1:]}")
        if result.end == "end" and result.path and result.path[-1] != last:
            problems.append(f"{label}: ends at record {result.path[-1]}, not at the last record {last}")
        if len(set(result.path)) != len(result.path):
            problems.append(f"{label}: shows a record twice")
        for i in result.path:
            if i in captions:
                problems.append(f"{label}: shows caption record {i}")
        seen.update(result.path)
    for i in indexes:
        if i not in seen and i not in captions:
            problems.append(f"{where}: record {i} is reached by no path")
    for o in options:
        nxt = next((r for r in records if r["INDEX"] == o["BUTTON_INDEX"] + 1), None)
        cap = next((r for r in records if r["INDEX"] == o["BUTTON_INDEX"]), None)
        if not cap or not nxt or cap["SCRIPT"]["SELECT_TYPE"] == 0 or \
                nxt["SCRIPT"]["SELECT_TYPE"] != cap["SCRIPT"]["SELECT_TYPE"]:
            problems.append(f"{where}: option {o['SELECT_INDEX']} has no branch record after its caption")
    return problems


# ==== writing ======================================================================================


def _json(v: Any) -> str:
    return json.dumps(v, ensure_ascii=False)


def _inline(obj: dict) -> str:
    return "{ " + ", ".join(f"{_json(k)}: {_inline(v) if isinstance(v, dict) else _json(v)}"
                            for k, v in obj.items()) + " }"


def format_episode(records: list[dict]) -> str:
    """One record per block; sub-records on one line; each language of a line on its own line."""
    blocks = []
    for rec in records:
        lines = []
        for key, value in rec.items():
            if key == "SCRIPT":
                head = {k: v for k, v in value.items() if k not in LANGUAGES}
                inner = ["      " + ", ".join(f"{_json(k)}: {_json(v)}" for k, v in head.items())]
                inner += [f"      {_json(lang)}: {_json(value[lang])}" for lang in LANGUAGES if lang in value]
                lines.append(f'    "SCRIPT": {{\n' + ",\n".join(inner) + "\n    }")
            elif isinstance(value, dict):
                lines.append(f"    {_json(key)}: {_inline(value)}")
            else:
                lines.append(f"    {_json(key)}: {_json(value)}")
        blocks.append("  {\n" + ",\n".join(lines) + "\n  }")
    return "[\n" + ",\n".join(blocks) + "\n]\n"


def format_rows(rows: list[dict]) -> str:
    """A table with one row per line."""
    return "[\n" + ",\n".join("  " + _inline(r) for r in rows) + "\n]\n"


def merge_text_table(path: Path, texts: dict[int, dict[str, str]]) -> str:
    """The text table at `path` with `texts` put in (rows of other ids kept as they are), sorted by
    id. Column order of the written rows: ENGLISH, KOREAN, SPANISH, RUSSIAN."""
    rows: dict[int, dict] = {}
    if path.exists():
        for row in json.loads(path.read_text(encoding="utf-8")):
            rows[row["INDEX"]] = row
    for index, text in texts.items():
        script = {lang: text[lang] for lang in ("ENGLISH", "KOREAN", "SPANISH", "RUSSIAN")}
        old = rows.get(index, {})
        rows[index] = {**old, "INDEX": index, "SCRIPT": script}
    return format_rows([rows[k] for k in sorted(rows)])
