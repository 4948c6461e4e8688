#!/usr/bin/env python3
"""Writes the sample game's static tables for "The Lantern Shop", the two server tables, and the
tables' texts, then checks every row against the game's record headers.

    tools/content/make_sample_tables.py            # write, check, print a summary
    tools/content/make_sample_tables.py --check    # check only (writes nothing)

Written files (paths inside the repository):
    gamedata/Scripts/{ITEM,SHOP,CHARACTER,MISSION,VALUE,RANDOMITEM,TUTORIAL,CURRENCYSALE}.json
    gamedata/Scripts/{ATTENDANCE,SELECTITEM}.json
    gamedata/server/EPISODE_SELECT.json   (derived from the episodes: direction -> choice groups)
    gamedata/server/SERVER_REWARD.json    (the rewards the game's tables leave open)
    gamedata/Scripts/STRING_SERVER.json   (the tables' rows put in; every other row kept)

Run make_sample_story.py first: EPISODE_SELECT is read from the episodes it writes.

Text codes (content table): shop entries use their INDEX (202, 301 to 362); item names 5000 + item
code; shop descriptions 8000 + INDEX; missions 6001..; attendance words 6101..; tutorial 6201..;
room lines 6301..; sale popups 6401..; box descriptions 6501...
"""

from __future__ import annotations

import argparse
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from storykit import T, check_value, format_rows, load_schema, merge_text_table, text_problems  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "src/data"
SCHEMA = load_schema([DATA / f for f in ("ItemQtyData.h", "ItemData.h", "ShopData.h", "CharacterData.h",
                                         "MissionData.h", "ValueData.h", "RandomItemData.h", "TutorialData.h",
                                         "CurrencySaleData.h", "AttendanceData.h", "SelectItemData.h",
                                         "EpisodeSelectData.h", "ServerRewardData.h")])
ENUMS = {name: s.enums for name, s in SCHEMA.items()}
TEXTS: dict[int, dict[str, str]] = {}


def text(code: int, t: dict[str, str]) -> int:
    """Registers a text of the content table and returns its code."""
    assert code not in TEXTS or TEXTS[code] == t, f"text {code} given twice"
    TEXTS[code] = t
    return code


def item(code: int, qty: int, dt: int = 0) -> dict:
    return {"ITEM_CODE": code, "QTY": qty, "DT": dt}


# Characters (the story's speaker codes).
ME, REN, DORIAN, MIKA, SASHA, LUMI = range(1, 7)
# Directions of the sample story.
PROLOGUE, EPISODE_01, EPISODE_02 = 101, 102, 103
# Fixed item codes and a few of the sample's own.
GEM, HINT, AD_REMOVE, TICKET = 200, 201, 202, 211
DEFAULT_COSTUME, RAINCOAT, LANTERN_DRESS, HARBOR_SCARF = 0, 401, 402, 403
GIFT_REN, GIFT_DORIAN, GIFT_MIKA, GIFT_SASHA, GIFT_LUMI, GIFT_ANY = 501, 502, 503, 504, 505, 510
PIECES = [601, 602, 603, 604, 605, 606]
SELECT_BOX, RANDOM_BOX = 701, 801
BRASS_KEY, OLD_LETTER = 901, 902

# ==== ITEM =========================================================================================

ITEM_NAMES = {
    GEM: ("Goods", 0, 0, T("Gems", "보석", "Gemas", "Самоцветы")),
    HINT: ("Goods", 0, 0, T("Hints", "힌트", "Pistas", "Подсказки")),
    AD_REMOVE: ("Goods", 0, 0, T("No advertisements", "광고 제거", "Sin anuncios", "Без рекламы")),
    TICKET: ("Goods", 0, 0, T("Tickets", "티켓", "Entradas", "Билеты")),
    DEFAULT_COSTUME: ("Clothes", 0, 0, T("Travelling clothes", "여행복", "Ropa de viaje", "Дорожная одежда")),
    RAINCOAT: ("Clothes", 0, 0, T("Yellow raincoat", "노란 우비", "Impermeable amarillo", "Жёлтый дождевик")),
    LANTERN_DRESS: ("Clothes", 0, 0, T("Lantern-light dress", "등불빛 드레스", "Vestido de farol",
                                      "Платье цвета фонаря")),
    HARBOR_SCARF: ("Clothes", 0, 0, T("Harbour scarf", "항구 스카프", "Bufanda del puerto", "Портовый шарф")),
    GIFT_REN: ("Gift", REN, 10, T("Sea-glass pendant", "바다 유리 펜던트", "Colgante de vidrio marino",
                                 "Кулон из морского стекла")),
    GIFT_DORIAN: ("Gift", DORIAN, 10, T("Pocket watch oil", "회중시계 기름", "Aceite para relojes",
                                       "Масло для часов")),
    GIFT_MIKA: ("Gift", MIKA, 10, T("Pressed flowers", "압화", "Flores prensadas", "Засушенные цветы")),
    GIFT_SASHA: ("Gift", SASHA, 10, T("Ship in a bottle", "병 속의 배", "Barco en una botella",
                                     "Корабль в бутылке")),
    GIFT_LUMI: ("Gift", LUMI, 15, T("Honey candle", "꿀 양초", "Vela de miel", "Медовая свеча")),
    GIFT_ANY: ("Gift", ME, 5, T("Warm cocoa", "따뜻한 코코아", "Chocolate caliente", "Тёплое какао")),
    SELECT_BOX: ("Select", 0, 0, T("Keeper's choice box", "등지기의 선택 상자", "Caja a elegir del farero",
                                   "Шкатулка выбора")),
    RANDOM_BOX: ("Random", 0, 0, T("Mystery lantern", "수수께끼 등불", "Farol misterioso", "Загадочный фонарь")),
    BRASS_KEY: ("Object", 0, 0, T("Brass key", "놋쇠 열쇠", "Llave de latón", "Латунный ключ")),
    OLD_LETTER: ("Object", 0, 0, T("Grandmother's letter", "할머니의 편지", "La carta de la abuela",
                                   "Бабушкино письмо")),
}
PIECE_NAMES = [T(f"Map piece {i}", f"지도 조각 {i}", f"Trozo de mapa {i}", f"Обрывок карты {i}")
               for i in range(1, 7)]


def item_rows() -> list[dict]:
    kinds = ENUMS["ItemData"]["kTYPE"]
    rows = []
    for code, (kind, char, favor, name) in ITEM_NAMES.items():
        rows.append({"ITEM_TYPE": kinds[kind], "ITEM_CODE": code, "ITEM_DESC": text(5000 + code, name),
                     "CHAR_CODE": char, "FAVOR": favor})
    for code, name in zip(PIECES, PIECE_NAMES):
        rows.append({"ITEM_TYPE": kinds["Puzzle"], "ITEM_CODE": code, "ITEM_DESC": text(5000 + code, name),
                     "CHAR_CODE": 0, "FAVOR": 0})
    return rows


# ==== SHOP =========================================================================================

# (INDEX, name, description, TYPE, TAB, SORT_ORDER, PAYMENT, REWARD, limits (daily, total), IF_INDEX, bonus)
SHOP = [
    (301, T("Handful of gems", "보석 한 줌", "Puñado de gemas", "Горсть самоцветов"),
     T("100 gems", "보석 100개", "100 gemas", "100 самоцветов"),
     "Package", "Package", 1, None, [item(GEM, 100)], (0, 0), 0, None),
    (302, T("Pouch of gems", "보석 주머니", "Bolsa de gemas", "Мешочек самоцветов"),
     T("550 gems", "보석 550개", "550 gemas", "550 самоцветов"),
     "Package", "Package", 2, None, [item(GEM, 550)], (0, 0), 0, None),
    (303, T("Pouch of gems: sale", "보석 주머니 할인", "Bolsa de gemas: oferta", "Мешочек самоцветов: скидка"),
     T("550 gems and 110 more", "보석 550개 + 110개", "550 gemas y 110 más", "550 самоцветов и ещё 110"),
     "Package", "Package", 2, None, [item(GEM, 660)], (0, 3), 0, 20),
    (330, T("Keeper's starter pack", "등지기 시작 패키지", "Lote de inicio", "Набор смотрителя"),
     T("Gems, hints and a raincoat, once", "보석, 힌트, 우비 (1회)", "Gemas, pistas y un impermeable, una vez",
       "Самоцветы, подсказки и дождевик, один раз"),
     "Package", "Package", 3, None, [item(GEM, 300), item(HINT, 5), item(RAINCOAT, 1)], (0, 1), 0, None),
    (331, T("Keeper's starter pack: sale", "등지기 시작 패키지 할인", "Lote de inicio: oferta",
            "Набор смотрителя: скидка"),
     T("The starter pack at half price", "시작 패키지 반값", "El lote de inicio a mitad de precio",
       "Набор смотрителя за полцены"),
     "Package", "Package", 3, None, [item(GEM, 300), item(HINT, 5), item(RAINCOAT, 1)], (0, 1), 0, 50),
    (332, T("Keeper's second pack", "등지기 두 번째 패키지", "Segundo lote", "Второй набор смотрителя"),
     T("For keepers who bought the starter pack", "시작 패키지 구매자 전용", "Para quien compró el lote de inicio",
       "Для тех, кто купил первый набор"),
     "Package", "Package", 4, None, [item(GEM, 500), item(LANTERN_DRESS, 1)], (0, 1), 330, None),
    (AD_REMOVE, T("Quiet evenings", "조용한 저녁", "Tardes tranquilas", "Тихие вечера"),
     T("No more advertisements, and 200 gems", "광고 제거와 보석 200개", "Sin anuncios y 200 gemas",
       "Без рекламы и 200 самоцветов"),
     "Package", "Package", 5, None, [item(AD_REMOVE, 1), item(GEM, 200)], (0, 1), 0, None),
    (322, T("Letters in the Rain pack", "빗속의 편지 패키지", "Lote Cartas bajo la lluvia", "Набор «Письма под дождём»"),
     T("On offer for two days after the first letters", "첫 편지 후 이틀 동안만", "Dos días tras las primeras cartas",
       "Два дня после первых писем"),
     "Package", "None", 0, None, [item(GEM, 400), item(TICKET, 10)], (0, 1), 0, None),
    (323, T("Stopped Clock pack", "멈춘 시계 패키지", "Lote Reloj detenido", "Набор «Остановившиеся часы»"),
     T("On offer for one day after the clock", "시계 이후 하루 동안만", "Un día tras el reloj",
       "Один день после часов"),
     "Package", "None", 0, None, [item(GEM, 400), item(HARBOR_SCARF, 1)], (0, 1), 0, None),
    (340, T("Three hints", "힌트 3개", "Tres pistas", "Три подсказки"),
     T("Marks the best choice three times", "최고의 선택지를 세 번 알려 줘요", "Señala la mejor opción tres veces",
       "Трижды покажет лучший выбор"),
     "Goods", "Item", 1, item(GEM, 30), [item(HINT, 3)], (0, 0), 0, None),
    (341, T("Five tickets", "티켓 5장", "Cinco entradas", "Пять билетов"),
     T("Once a day", "하루에 한 번", "Una vez al día", "Раз в день"),
     "Goods", "Item", 2, item(GEM, 50), [item(TICKET, 5)], (1, 0), 0, None),
    (342, T("Hint bundle", "힌트 묶음", "Paquete de pistas", "Связка подсказок"),
     T("Ten hints, at most three times", "힌트 10개, 최대 세 번", "Diez pistas, tres veces como mucho",
       "Десять подсказок, не больше трёх раз"),
     "Goods", "Item", 3, item(GEM, 90), [item(HINT, 10)], (1, 3), 0, None),
    (350, T("Brass key", "놋쇠 열쇠", "Llave de latón", "Латунный ключ"),
     T("Opens a door in the story", "이야기 속 문을 열어요", "Abre una puerta de la historia",
       "Открывает дверь в истории"),
     "Object", "None", 0, item(GEM, 20), [item(BRASS_KEY, 1)], (0, 0), 0, None),
    (360, T("Yellow raincoat", "노란 우비", "Impermeable amarillo", "Жёлтый дождевик"),
     T("A costume for rainy days", "비 오는 날의 의상", "Un traje para días de lluvia", "Наряд для дождливых дней"),
     "Clothes", "None", 0, item(TICKET, 10), [item(RAINCOAT, 1)], (0, 1), 0, None),
    (310, T("Follow us", "팔로우하기", "Síguenos", "Подпишитесь"),
     T("Gems for following the lantern shop", "등불 가게를 팔로우하면 보석", "Gemas por seguir la tienda",
       "Самоцветы за подписку на лавку"),
     "Goods", "Item", 10, None, [item(GEM, 20)], (0, 1), 0, None),
    (311, T("Like our page", "페이지 좋아요", "Danos un me gusta", "Поставьте лайк"),
     T("Gems for liking the lantern shop", "등불 가게에 좋아요를 누르면 보석", "Gemas por un me gusta",
       "Самоцветы за лайк лавки"),
     "Goods", "Item", 11, None, [item(GEM, 20)], (0, 1), 0, None),
]


def shop_rows() -> list[dict]:
    types, tabs = ENUMS["ShopData"]["kTYPE"], ENUMS["ShopData"]["kTAB"]
    bonus_types = ENUMS["ShopBonusData"]["kTYPE"]
    rows = []
    for index, name, desc, kind, tab, order, pay, reward, (daily, total), if_index, bonus in SHOP:
        rows.append({
            "INDEX": text(index, name), "LOG_NAME": f"shop_{index}", "LOG_PRICE": 0.99 if pay is None else 0,
            "ITEM_DESC": text(8000 + index, desc), "ACTIVE": True, "TYPE": types[kind],
            "PAYMENT": pay or item(0, 0), "TAB": tabs[tab], "SORT_ORDER": order, "IF_INDEX": if_index,
            "DAILY_MAX_PURCHASE": daily, "MAX_PURCHASE": total, "REWARD": reward,
            "STDT": 0, "EDDT": 0,
            "BONUS": {"TYPE": bonus_types["Sale" if bonus else "None"], "VALUE": bonus or 0},
        })
    return rows


# ==== CHARACTER ====================================================================================

ROOM_LINES = {
    REN: [T("The harbour is loud today. I like it better in here.", "오늘 항구가 시끄럽네. 여기가 더 좋아.",
            "El puerto está ruidoso hoy. Aquí dentro se está mejor.", "В порту сегодня шумно. Здесь мне больше нравится."),
          T("For me? ...I'll keep it close.", "나한테 주는 거야? ...소중히 할게.", "¿Para mí? ...Lo guardaré cerca.",
            "Мне? ...Буду хранить.")],
    DORIAN: [T("Every clock in this town is three minutes slow.", "이 마을 시계는 전부 3분씩 느려.",
               "Todos los relojes de este pueblo van tres minutos tarde.", "Все часы в этом городе отстают на три минуты."),
             T("How thoughtful. Precisely what I needed.", "세심하군. 딱 필요하던 거야.",
               "Qué detalle. Justo lo que necesitaba.", "Как заботливо. Именно то, что нужно.")],
    MIKA: [T("The flowers by the door are finally blooming!", "문 옆 꽃이 드디어 피었어!",
             "¡Por fin florecen las flores de la puerta!", "Цветы у двери наконец распустились!"),
           T("You remembered! Thank you!", "기억해 줬구나! 고마워!", "¡Te acordaste! ¡Gracias!", "Ты запомнила! Спасибо!")],
    SASHA: [T("A storm is coming. I can smell it.", "폭풍이 오고 있어. 냄새로 알 수 있지.",
              "Se acerca una tormenta. La huelo.", "Идёт шторм. Я его чую."),
            T("Ha! A ship that never sinks. I like it.", "하! 절대 가라앉지 않는 배라니. 마음에 들어.",
              "¡Ja! Un barco que nunca se hunde. Me gusta.", "Ха! Корабль, который не тонет. Нравится.")],
    LUMI: [T("The lanterns whisper when you are away, you know.", "네가 없으면 등불들이 속삭여.",
             "Los faroles susurran cuando no estás, ¿sabes?", "Знаешь, без тебя фонари шепчутся."),
           T("A honey candle! Oh, it smells like summer!", "꿀 양초! 여름 냄새가 나!", "¡Una vela de miel! ¡Huele a verano!",
             "Медовая свеча! Пахнет летом!")],
}


def character_rows() -> list[dict]:
    rows, code = [], 6301
    unlocks = {ME: 0, REN: PROLOGUE, DORIAN: EPISODE_01, MIKA: EPISODE_01, SASHA: EPISODE_02, LUMI: PROLOGUE}
    replays = {REN: [("il_harbor_meeting", EPISODE_01), ("il_letter", EPISODE_02)],
               LUMI: [("il_lantern_lit", PROLOGUE)], DORIAN: [("il_letter", EPISODE_01)]}
    for index in range(ME, LUMI + 1):
        lines = []
        if index in ROOM_LINES:
            basic, gift = ROOM_LINES[index]
            lines.append({"BASIC": text(code, basic), "GIFT": text(code + 1, gift)})
            code += 2
        rows.append({"INDEX": index, "MAX_FAVOR": 0 if index == ME else 100, "MAP_SCRIPT": lines,
                     "UNLOCK": unlocks[index],
                     "REPLAY": [{"IMAGE_NAME": n, "DIRECTION_INDEX": d} for n, d in replays.get(index, [])]})
    return rows


# ==== MISSION ======================================================================================

MISSIONS = [
    (1, "harbor", T("Deliver lanterns to the harbour", "항구에 등불 배달하기", "Llevar faroles al puerto",
                    "Доставить фонари в порт"),
     [(GEM, 10, 60), (HINT, 1, 30), (PIECES[0], 1, 10)]),
    (2, "clocktower", T("Wind the clock tower with Dorian", "도리안과 시계탑 태엽 감기",
                        "Dar cuerda a la torre del reloj con Dorian", "Завести часы на башне с Дорианом"),
     [(GEM, 20, 50), (TICKET, 1, 40), (PIECES[1], 1, 10)]),
    (3, "market", T("Gather candle wax at the market", "시장에서 양초 밀랍 모으기", "Reunir cera en el mercado",
                    "Собрать воск на рынке"),
     [(GEM, 5, 70), (PIECES[2], 1, 20), (GIFT_LUMI, 1, 10)]),
]


def mission_rows() -> list[dict]:
    return [{"INDEX": index, "MISSION_STRING": text(6000 + index, name), "IMAGE_NAME": image,
             "REWARD": [{**item(c, q), "PROB": p} for c, q, p in rewards]}
            for index, image, name, rewards in MISSIONS]


# ==== VALUE ========================================================================================

# Every key the game reads, with the sample's value (durations and cool-downs in seconds).
VALUES = {
    30000: 5,        # gems per shop advertisement
    30001: 600,      # seconds between two shop advertisements
    30002: 5,        # shop advertisements per day
    30005: 3600,     # seconds a mission lasts
    30006: 20,       # gems to change the mission
    30007: 300,      # seconds of the change-by-advertisement cool-down
    30008: 900,      # seconds cut from a mission by one advertisement
    30009: 300,      # seconds of the shorten-by-advertisement cool-down
    30010: 30,       # gems to finish a mission at once
    30011: 3600,     # seconds cut from a mission for gems
    30013: 10,       # reward for sharing a costume picture
    30014: 10,       # reward for sharing an illustration
    30015: EPISODE_01,  # episode after which the store review is asked
    30017: EPISODE_01,  # episode to clear before interstitial advertisements
    30020: 15,       # gems for selling a costume
    30022: EPISODE_01,  # direction whose clearing opens package 322
    30023: 172800,   # seconds package 322 stays on offer
    30024: EPISODE_02,  # direction whose clearing opens package 323
    30025: 86400,    # seconds package 323 stays on offer
    30027: 5,        # episode reward without an advertisement
    30028: 5,        # favor gain up to which the small effect plays
    30029: 15,       # favor gain up to which the middle effect plays
    30030: 5,        # duplicate pieces for one exchange
    30031: 10,       # reward of one exchange
    30039: 15,       # episode reward with an advertisement
}


def value_rows() -> list[dict]:
    return [{"INDEX": k, "VALUE": v} for k, v in VALUES.items()]


# ==== RANDOMITEM and SELECTITEM ====================================================================


def random_rows() -> list[dict]:
    desc = text(6502, T("A lantern that holds one map piece", "지도 조각이 하나 들어 있는 등불",
                        "Un farol con un trozo de mapa dentro", "Фонарь, в котором спрятан обрывок карты"))
    return [{"INDEX": RANDOM_BOX, "DESC_STRING": desc,
             "REWARD_LIST": [{"ITEM_CODE": c, "QTY": 1, "PROB": p} for c, p in zip(PIECES, (30, 25, 20, 15, 7, 3))]}]


def select_rows() -> list[dict]:
    kinds = ENUMS["SelectRewardData"]["kTYPE"]
    desc = text(6501, T("Choose two of these", "이 중 두 가지를 고르세요", "Elige dos de estos", "Выберите два"))
    entries = [(HINT, 2, "Item"), (TICKET, 3, "Item"), (REN, 10, "Favor"), (DORIAN, 10, "Favor")]
    return [{"INDEX": SELECT_BOX, "SELECT_QTY": 2, "DESC_STRING": desc,
             "REWARD_LIST": [{**item(c, q), "TYPE": kinds[k]} for c, q, k in entries]}]


# ==== ATTENDANCE ===================================================================================

GREETINGS = [
    (LUMI, T("Welcome home! The lanterns missed you.", "어서 와! 등불들이 널 보고 싶어 했어.",
             "¡Bienvenida a casa! Los faroles te echaban de menos.", "С возвращением! Фонари скучали."), 50),
    (REN, T("Morning. I brought bread from the pier.", "좋은 아침. 부두에서 빵 사 왔어.",
            "Buenos días. Traje pan del muelle.", "Доброе утро. Я принёс хлеба с пирса."), 10),
    (DORIAN, T("You are on time. Remarkable.", "제시간에 왔군. 놀라운데.", "Llegas puntual. Notable.",
               "Ты вовремя. Поразительно."), 10),
    (MIKA, T("I saved you the first flower of the day!", "오늘 첫 꽃은 네 거야!", "¡Te guardé la primera flor del día!",
             "Я сберегла тебе первый цветок дня!"), 10),
    (SASHA, T("Calm sea today. Good day for mending.", "오늘은 바다가 잔잔해. 수리하기 좋은 날이야.",
              "Mar en calma hoy. Buen día para reparar.", "Море сегодня тихое. Хороший день для ремонта."), 15),
    (LUMI, T("I counted the lanterns twice. All here!", "등불을 두 번 세었어. 다 있어!",
             "Conté los faroles dos veces. ¡Están todos!", "Я дважды пересчитала фонари. Все на месте!"), 10),
    (REN, T("Rain again. Want to share my umbrella?", "또 비네. 우산 같이 쓸래?", "Llueve otra vez. ¿Compartimos paraguas?",
            "Опять дождь. Пойдём под одним зонтом?"), 15),
    (DORIAN, T("The tower chimed seven. So should you.", "탑 종이 일곱 번 울렸어. 너도 일어나야지.",
               "La torre dio las siete. Tú también deberías.", "Башня пробила семь. Пора и тебе."), 10),
    (MIKA, T("Tea is ready, and so are the cakes!", "차랑 케이크 준비됐어!", "¡El té está listo, y los pasteles también!",
             "Чай готов, и пирожные тоже!"), 20),
    (SASHA, T("Gulls stole my lunch. Again.", "갈매기가 또 점심을 훔쳐 갔어.", "Las gaviotas me robaron la comida. Otra vez.",
              "Чайки опять утащили мой обед."), 10),
    (LUMI, T("Your grandmother hummed in the mornings too.", "할머니도 아침마다 콧노래를 부르셨어.",
             "Tu abuela también tarareaba por las mañanas.", "Твоя бабушка тоже напевала по утрам."), 15),
    (REN, T("Found a letter under the door. It's for you.", "문 아래에 편지가 있었어. 너한테 온 거야.",
            "Encontré una carta bajo la puerta. Es para ti.", "Под дверью лежало письмо. Тебе."), 20),
    (DORIAN, T("I oiled the shop's bell. It sounds brighter.", "가게 종에 기름칠했어. 소리가 맑아졌지.",
               "Engrasé la campanilla. Suena más clara.", "Я смазал колокольчик. Звенит звонче."), 10),
    (MIKA, T("Two weeks already! Let's celebrate.", "벌써 2주야! 축하하자.", "¡Ya dos semanas! Celebrémoslo.",
             "Уже две недели! Давай отпразднуем."), 30),
    (SASHA, T("Fog on the water. Keep a lantern lit.", "물 위에 안개가 꼈어. 등불을 켜 둬.",
              "Niebla sobre el agua. Deja un farol encendido.", "Туман над водой. Не гаси фонарь."), 10),
]


def attendance_rows() -> list[dict]:
    rows = []
    for i, (char, words, gems) in enumerate(GREETINGS, start=1):
        reward = [item(GEM, gems)] if i % 5 else [item(HINT, 2)]
        rows.append({"INDEX": i, "CHARACTER_CODE": char, "STRING_INDEX": text(6100 + i, words), "REWARD": reward})
    return rows


# ==== TUTORIAL =====================================================================================

TUTORIAL = [
    (T("This is your shop. Tap the story button to read on.", "여기가 네 가게야. 이야기 버튼을 누르면 계속 읽을 수 있어.",
       "Esta es tu tienda. Toca el botón de historia para seguir.", "Это твоя лавка. Нажми кнопку истории, чтобы читать дальше."),
     ("Bottom", 0, -420), (0, -200), (0, -480), True),
    (T("Gems open special choices.", "보석으로 특별한 선택지를 열 수 있어.", "Las gemas abren opciones especiales.",
       "Самоцветы открывают особые варианты."), ("Top", 250, 560), (0, 300), (250, 600), True),
    (T("Give gifts in the room to grow closer.", "방에서 선물을 주면 더 친해질 수 있어.",
       "Haz regalos en la habitación para acercarte.", "Дари подарки в комнате, чтобы сблизиться."),
     ("Left", -200, -500), (0, -250), (-260, -560), True),
    (T("Missions bring gems while you are away.", "미션을 보내면 자리를 비운 사이 보석을 모아 와.",
       "Las misiones traen gemas mientras no estás.", "Поручения приносят самоцветы, пока тебя нет."),
     ("Right", 200, -500), (0, -250), (260, -560), True),
    (T("That's all. The lanterns are yours now.", "이게 다야. 이제 등불들은 네 거야.", "Eso es todo. Los faroles son tuyos.",
       "Вот и всё. Теперь фонари твои."), ("None", 0, 0), (0, 0), (0, 0), False),
]


def tutorial_rows() -> list[dict]:
    dirs = ENUMS["MouseData"]["kDIRECTION"]
    return [{"STRING_INDEX": text(6200 + i, words), "MOUSE": {"DIRECTION": dirs[d], "X": mx, "Y": my},
             "TALK_BOX": {"X": tx, "Y": ty}, "TARGET_POS": {"X": gx, "Y": gy}, "IS_RATIO": ratio}
            for i, (words, (d, mx, my), (tx, ty), (gx, gy), ratio) in enumerate(TUTORIAL, start=1)]


# ==== CURRENCYSALE =================================================================================

# SHOP windows are local wall-clock milliseconds, OFFERWALL windows UTC milliseconds.
EXPIRED = (1704067200000, 1706745600000)   # January 2024
RUNNING = (1767225600000, 4102444800000)   # 2026 to 2100


def sale_rows() -> list[dict]:
    kinds = ENUMS["CurrencyActionData"]["kTYPE"]
    button = text(6409, T("Go to the shop", "상점으로", "Ir a la tienda", "В лавку"))
    events = [
        # An expired sale first: each expired event rewrites every entry, so it must not come after a
        # running one.
        ("SHOP", "", EXPIRED, [(330, 331)],
         T("New keeper sale", "새 등지기 할인", "Oferta para nuevos fareros", "Скидка для новичков"),
         T("The starter pack at half price", "시작 패키지 반값", "El lote de inicio a mitad de precio",
           "Набор смотрителя за полцены"), "banner_starter", True),
        ("SHOP", "", RUNNING, [(302, 303)],
         T("Rainy season sale", "장마 할인", "Oferta de la estación de lluvias", "Скидки сезона дождей"),
         T("More gems in every pouch", "주머니마다 보석 더", "Más gemas en cada bolsa", "Больше самоцветов в каждом мешочке"),
         "banner_rain", True),
        ("OFFERWALL", "TAPJOY", RUNNING, [],
         T("Free gems", "무료 보석", "Gemas gratis", "Бесплатные самоцветы"),
         T("Try an offer, earn gems", "제안에 참여하고 보석 받기", "Prueba una oferta y gana gemas",
           "Выполни предложение и получи самоцветы"), "banner_offer", False),
        ("OFFERWALL", "CARROT", EXPIRED, [],
         T("Carrot week", "캐럿 주간", "Semana Carrot", "Неделя Carrot"),
         T("Double gems from offers", "제안 보석 두 배", "Gemas dobles en ofertas", "Двойные самоцветы за предложения"),
         "banner_offer", False),
    ]
    rows = []
    for i, (kind, value, (st, ed), pairs, title, sub, image, timer) in enumerate(events):
        rows.append({"ACTION": {"TYPE": kinds[kind], "VALUE": value},
                     "POPUP_SCRIPT": {"TITLE": text(6401 + 2 * i, title), "SUB": text(6402 + 2 * i, sub)},
                     "TIMER": timer, "UNIXTIME": {"STDT": st, "EDDT": ed}, "IMAGE_NAME": image,
                     "BUTTON_TEXT": button, "SHOP": [{"INDEX": a, "SALE_INDEX": b} for a, b in pairs]})
    return rows


# ==== server tables ================================================================================


def episode_select_rows() -> list[dict]:
    """Direction INDEX -> the choice groups its episode asks, in record order (from gamedata's
    episodes and direction sequence)."""
    scripts = ROOT / "gamedata/Scripts"
    rows = []
    for direction in json.loads((scripts / "DIRECTION_SEQ.json").read_text(encoding="utf-8")):
        records = json.loads((scripts / "Story" / f"{direction['DIRECTION_FILE']}.json").read_text(encoding="utf-8"))
        groups: list[int] = []
        for record in sorted(records, key=lambda r: r.get("INDEX", 0)):
            code = (record.get("SELECT") or {}).get("GROUP_CODE", 0)
            if code and code not in groups:
                groups.append(code)
        rows.append({"DIRECTION_INDEX": direction["INDEX"], "GROUP_CODES": groups})
    return rows


def server_reward_rows() -> list[dict]:
    kinds = ENUMS["ServerRewardData"]["kTYPE"]
    main = 1  # DirectionData::kTYPE::Main
    rows = [
        ("Start", 0, [item(GEM, 100), item(HINT, 3), item(TICKET, 5), item(DEFAULT_COSTUME, 1)]),
        ("Clear", PROLOGUE, [item(GEM, 20), item(GIFT_LUMI, 1)]),
        ("Clear", EPISODE_01, [item(GEM, 10), item(PIECES[0], 1)]),
        ("ClearType", main, [item(GEM, 5)]),
        ("EpisodeReward", 0, [item(GEM, 0)]),
        ("Puzzle", 0, [item(GEM, 300), item(HARBOR_SCARF, 1)]),
        ("PuzzleExchange", 0, [item(GEM, 0)]),
        ("ShareClothes", 0, [item(GEM, 0)]),
        ("ShareIllust", 0, [item(GEM, 0)]),
        ("Review", 0, [item(GEM, 50)]),
    ]
    return [{"TYPE": kinds[k], "INDEX": i, "REWARD": r} for k, i, r in rows]


# ==== checks and writing ===========================================================================

TABLES = {  # file -> (record, rows)
    "Scripts/ITEM": ("ItemData", item_rows),
    "Scripts/SHOP": ("ShopData", shop_rows),
    "Scripts/CHARACTER": ("CharacterData", character_rows),
    "Scripts/MISSION": ("MissionData", mission_rows),
    "Scripts/VALUE": ("ValueData", value_rows),
    "Scripts/RANDOMITEM": ("RandomItemData", random_rows),
    "Scripts/TUTORIAL": ("TutorialData", tutorial_rows),
    "Scripts/CURRENCYSALE": ("CurrencySaleData", sale_rows),
    "Scripts/ATTENDANCE": ("AttendanceData", attendance_rows),
    "Scripts/SELECTITEM": ("SelectItemData", select_rows),
    "server/EPISODE_SELECT": ("EpisodeSelectData", episode_select_rows),
    "server/SERVER_REWARD": ("ServerRewardData", server_reward_rows),
}


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="check only; write nothing")
    args = ap.parse_args()

    tables = {path: (record, make()) for path, (record, make) in TABLES.items()}
    problems = []
    for path, (record, rows) in tables.items():
        for i, row in enumerate(rows):
            problems += check_value(SCHEMA, record, row, f"{path}[{i}]")
    for code, t in TEXTS.items():
        problems += text_problems(t, f"text {code}")
    codes = {r["ITEM_CODE"] for r in tables["Scripts/ITEM"][1]}
    for path, (_record, rows) in tables.items():
        for i, row in enumerate(rows):
            for reward in row.get("REWARD", []):
                if reward["ITEM_CODE"] not in codes:
                    problems.append(f"{path}[{i}]: reward item {reward['ITEM_CODE']} is not in ITEM")
    if len(tables["Scripts/ATTENDANCE"][1]) < 14:
        problems.append("ATTENDANCE: fewer than 14 rows")
    for p in problems:
        print("problem:", p)
    if problems:
        print(f"{len(problems)} problem(s); nothing written")
        return 1

    if not args.check:
        for path, (_record, rows) in tables.items():
            out = ROOT / "gamedata" / f"{path}.json"
            out.parent.mkdir(parents=True, exist_ok=True)
            out.write_text(format_rows(rows), encoding="utf-8")
        strings = ROOT / "gamedata/Scripts/STRING_SERVER.json"
        strings.write_text(merge_text_table(strings, TEXTS), encoding="utf-8")
    for path, (_record, rows) in tables.items():
        print(f"{path}: {len(rows)} rows")
    print(f"{len(TEXTS)} texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
