#!/usr/bin/env python3
"""Writes the sample story "The Lantern Shop": its three episodes, the choice table, the direction
sequence and the story's texts, then checks everything it wrote.

    tools/content/make_sample_story.py            # write, check, print a summary
    tools/content/make_sample_story.py --check    # check only (writes nothing)
    tools/content/make_sample_story.py --report   # also print the feature coverage tables

Written files (paths inside the repository):
    resources/Scripts/Story/PROLOGUE.json, EPISODE_01.json, EPISODE_02.json
    resources/Scripts/SELECT.json, resources/Scripts/DIRECTION_SEQ.json
    resources/Scripts/STRING_LOCAL.json    (the story's rows put in; every other row kept)
    gamedata/Scripts/Story/*.json, gamedata/Scripts/SELECT.json, gamedata/Scripts/DIRECTION_SEQ.json
    gamedata/Scripts/STRING_SERVER.json    (the story's rows put in; every other row kept)

The built-in copy (resources/) and the content copy (gamedata/) differ in one thing only: story sound
effects. From the built-in resources the game loads a story effect at the path the record names
("Sounds/SFX/sfx_bell"); from the content bundle it adds the root itself, so the record names the
effect alone ("sfx_bell"). Music is named alone in both.

Text codes: speaker names are the character codes 1..6 (1 is the player's own name plate); episode
names are the direction INDEX (101..103).
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from storykit import (LANGUAGES, Episode, T, check_value, format_episode, format_rows,  # noqa: E402
                      load_schema, merge_text_table, text_problems, walk_all, walk_problems)

ROOT = Path(__file__).resolve().parents[2]
SCHEMA = load_schema([ROOT / "src/data/VNStoryData.h", ROOT / "src/data/DirectionData.h"])
ENUMS = {name: s.enums for name, s in SCHEMA.items()}

# Speakers (NAME_CODE) and character codes.
NARRATION, ME, REN, DORIAN, MIKA, SASHA, LUMI = range(7)
CENTER, BOTTOM, NO_BOX = "CenterTalkBox", "BottomTalkBox", "NoneTalkBox"

# ==== texts of the story screens ===================================================================

SPEAKER_NAMES = {
    ME: T("Me", "나", "Yo", "Я"),
    REN: T("Ren", "렌", "Ren", "Рен"),
    DORIAN: T("Dorian", "도리안", "Dorian", "Дориан"),
    MIKA: T("Mika", "미카", "Mika", "Мика"),
    SASHA: T("Sasha", "사샤", "Sasha", "Саша"),
    LUMI: T("Lumi", "루미", "Lumi", "Люми"),
}

DIRECTIONS = [  # INDEX, file, scene number now -> next, kind, name
    (101, "PROLOGUE", 0, 1, "Prologue",
     T("The Lantern Shop", "등불 가게", "La tienda de faroles", "Лавка фонарей")),
    (102, "EPISODE_01", 1, 2, "Main",
     T("Letters in the Rain", "빗속의 편지", "Cartas bajo la lluvia", "Письма под дождём")),
    (103, "EPISODE_02", 2, 3, "Main",
     T("The Clock That Stopped", "멈춘 시계", "El reloj que se detuvo", "Остановившиеся часы")),
]

SCREEN_TEXTS = {
    # Choice buttons that need an object item: owned / not owned.
    1020: T("Owned", "보유 중", "En tu poder", "Есть"),
    1021: T("Not owned", "미보유", "No lo tienes", "Нет"),
    # Leaving an episode from the option bar.
    1507: T("Leave this episode? Your progress in it will not be saved.",
            "에피소드를 그만둘까요? 이 에피소드의 진행 상황은 저장되지 않아요.",
            "¿Salir de este episodio? Tu progreso en él no se guardará.",
            "Покинуть эпизод? Прогресс в нём не сохранится."),
    # The special selector in the room: alone, together with {0}, try again later.
    2007: T("Go on alone", "혼자 가기", "Seguir sola", "Идти одной"),
    2008: T("Go with {0}", "함께 가기 ({0})", "Ir con {0}", "Пойти вместе: {0}"),
    2009: T("Try again later", "다음에 다시", "Más tarde", "Попробовать позже"),
}


def story_texts() -> dict[int, dict[str, str]]:
    texts = dict(SPEAKER_NAMES)
    for index, _file, _cur, _nxt, _kind, name in DIRECTIONS:
        texts[index] = name
    texts.update(SCREEN_TEXTS)
    return texts


# ==== PROLOGUE: the heroine arrives, meets Lumi and Ren ============================================


def prologue() -> Episode:
    e = Episode("PROLOGUE", ENUMS)
    e.say(NARRATION, T(
        "My grandmother left me three things: a brass key, a letter, and a shop I had never seen.",
        "할머니는 내게 세 가지를 남기셨다. 놋쇠 열쇠 하나, 편지 한 통, 그리고 한 번도 본 적 없는 가게 하나.",
        "Mi abuela me dejó tres cosas: una llave de latón, una carta y una tienda que yo nunca había visto.",
        "Бабушка оставила мне три вещи: латунный ключ, письмо и лавку, которую я ни разу не видела."),
        box=NO_BOX, auto=True, speed=0.8, bg=e.bg("bg_black"), sfx="sfx_rain")
    e.say(NARRATION, T(
        "The letter said only: [i]Keep the lights burning, dear. They know the way home.[/i]",
        "편지에는 단 한 줄뿐이었다. [i]얘야, 불을 꺼뜨리지 말렴. 등불은 집으로 가는 길을 안단다.[/i]",
        "La carta solo decía: [i]No dejes que se apaguen las luces, cariño. Ellas conocen el camino a casa.[/i]",
        "В письме было всего несколько слов: [i]Не дай огням погаснуть, милая. Они знают дорогу домой.[/i]"),
        box=NO_BOX, auto=True, speed=0.8)
    e.say(NARRATION, T(
        "Port Quill greeted me just the way Grandmother used to describe it: grey sky, silver rain, and gulls "
        "arguing over the pier.",
        "포트 퀼은 할머니가 들려주던 모습 그대로 나를 맞았다. 잿빛 하늘, 은빛 비, 그리고 부두 위에서 말다툼하는 갈매기들.",
        "Port Quill me recibió tal como la describía la abuela: cielo gris, lluvia plateada y gaviotas "
        "discutiendo sobre el muelle.",
        "Порт-Квилл встретил меня точно таким, каким его описывала бабушка: серое небо, серебряный дождь и "
        "чайки, спорящие над пирсом."),
        bg=e.bg("bg_harbor_rain", "FadeIn", 1.5), bgm="bgm_rain")
    e.say(ME, T(
        "Lantern Lane, Lantern Lane... The map says it's right past the fish market.",
        "등불 골목, 등불 골목... 지도에는 생선 시장 바로 뒤라고 되어 있는데.",
        "Calle de los Faroles, calle de los Faroles... El mapa dice que está justo pasando el mercado de pescado.",
        "Фонарный переулок, Фонарный переулок... По карте он сразу за рыбным рынком."),
        bg=e.bg("bg_harbor_rain", "LookLeft", 1.2))
    e.say(NARRATION, T(
        "Thunder rolled across the bay, and the rain came down twice as hard.",
        "만 너머로 천둥이 울리더니, 빗줄기가 두 배로 거세졌다.",
        "Un trueno retumbó sobre la bahía y la lluvia empezó a caer con el doble de fuerza.",
        "Над заливом прокатился гром, и дождь припустил вдвое сильнее."),
        bg=e.bg("bg_harbor_rain"), screen=e.screen("fx_flash", "FlashOut"), sfx="sfx_thunder", vib=1)
    e.say(ME, T(
        "[b]Of course.[/b] Of course it rains on my very first day.",
        "[b]그럼 그렇지.[/b] 하필 첫날부터 비가 오다니.",
        "[b]Cómo no.[/b] Cómo no iba a llover justo mi primer día.",
        "[b]Ну конечно.[/b] Конечно же, дождь — в самый первый день."),
        char=e.char(ME, 1, face=3, emotion=1, effect="FadeIn", duration=0.6))
    e.say(NARRATION, T(
        "By the time I found the lane, the rain had thinned to a drizzle and the street lamps were blinking "
        "awake, one by one.",
        "골목을 찾았을 무렵 비는 이슬비로 잦아들었고, 가로등이 하나둘 눈을 깜빡이며 깨어나고 있었다.",
        "Cuando por fin encontré la calle, la lluvia se había vuelto llovizna y las farolas despertaban "
        "parpadeando, una a una.",
        "Когда я наконец нашла переулок, ливень сменился моросью, а фонари один за другим сонно моргали, "
        "просыпаясь."),
        bg=e.bg("bg_street_dusk", "FadeOutIn", 1.2), bgm="1", sfx="1")
    e.say(NARRATION, T(
        "At the very end stood a narrow shop with a crooked sign: [FFD27A]Lanterns Mended[-].",
        "골목 맨 끝에 비뚤어진 간판을 단 좁은 가게가 서 있었다. [FFD27A]등불 고칩니다[-].",
        "Al fondo de todo había una tienda estrecha con un letrero torcido: [FFD27A]Se reparan faroles[-].",
        "В самом конце стояла узкая лавка с покосившейся вывеской: [FFD27A]Ремонт фонарей[-]."),
        bg=e.bg("bg_street_dusk", "ZoomIn", 1.2, 1.4))
    e.say(ME, T(
        "It's tiny... and it's perfect.",
        "정말 작다... 그런데 완벽해.",
        "Es diminuta... y es perfecta.",
        "Крошечная... и просто идеальная."),
        bg=e.bg("bg_street_dusk", "Reset"), char=e.char(ME, 1, face=2, position="Left"))
    e.say(NARRATION, T(
        "The key turned with a rusty sigh. The bell above the door rang once, as if it had been waiting years "
        "to do it.",
        "열쇠는 녹슨 한숨 소리를 내며 돌아갔다. 문 위의 종이 한 번 울렸다. 마치 몇 년 동안 그 순간만 기다려 온 것처럼.",
        "La llave giró con un suspiro oxidado. La campanilla de la puerta sonó una vez, como si llevara años "
        "esperando hacerlo.",
        "Ключ повернулся с ржавым вздохом. Колокольчик над дверью звякнул один раз — будто ждал этого много "
        "лет."),
        bg=e.bg("bg_shop_night", "FadeIn", 1), bgm="bgm_night", sfx="sfx_bell")
    e.say(NARRATION, T(
        "Lanterns everywhere. Paper ones, glass ones, brass ones gone green with age, hanging from every beam "
        "like sleeping bats.",
        "사방이 등불이었다. 종이 등, 유리 등, 세월에 초록빛으로 변한 놋쇠 등까지, 들보마다 잠든 박쥐처럼 매달려 있었다.",
        "Había faroles por todas partes. De papel, de cristal, de latón verdoso por los años, colgando de "
        "cada viga como murciélagos dormidos.",
        "Повсюду были фонари. Бумажные, стеклянные, латунные, позеленевшие от времени, — они свисали с каждой "
        "балки, как спящие летучие мыши."),
        bg=e.bg("bg_shop_night", "LookAround", 3))
    e.say(NARRATION, T(
        "Then, at the back of the shop, one lantern flickered. All by itself.",
        "그때 가게 안쪽에서 등불 하나가 깜빡였다. 저 혼자서.",
        "Entonces, al fondo de la tienda, un farol parpadeó. Él solo.",
        "И тут в глубине лавки мигнул один фонарь. Сам по себе."),
        bg=e.bg("bg_shop_night", "Flicker", 0.4))
    e.say(ME, T(
        "...Hello? Is someone there?",
        "...저기요? 누구 계세요?",
        "...¿Hola? ¿Hay alguien ahí?",
        "...Эй? Здесь кто-нибудь есть?"),
        speed=0.7)
    e.say(NARRATION, T(
        "Something small and pale unfolded inside the glass: two wings dusted with gold, as wide as my palm.",
        "유리 안에서 작고 하얀 무언가가 펼쳐졌다. 금가루를 뿌린 듯한 날개 두 장, 내 손바닥만 한 크기였다.",
        "Algo pequeño y pálido se desplegó dentro del cristal: dos alas espolvoreadas de oro, tan anchas "
        "como mi mano.",
        "За стеклом развернулось что-то маленькое и бледное: два крылышка, припорошенных золотом, шириной с "
        "мою ладонь."),
        illust=e.illust("cs_moth_wings", "CutScene", "AppearRight", 0.8, 0, 200), sfx="sfx_wings")
    e.say(LUMI, T(
        "You can [b]see[/b] me? Oh! Oh, oh, oh! Nobody has seen me in [i]ages[/i]!",
        "너, 내가 [b]보여[/b]? 어머! 어머, 어머, 어머! 나를 본 사람은 [i]정말 오랜만[/i]이야!",
        "¿Me puedes [b]ver[/b]? ¡Oh! ¡Oh, oh, oh! ¡Hace [i]siglos[/i] que nadie me ve!",
        "Ты меня [b]видишь[/b]? Ой! Ой-ой-ой! Меня никто не видел уже [i]целую вечность[/i]!"),
        speed=1.3, char=e.char(LUMI, 1, face=3, effect="FadeIn", duration=0.8))
    e.say(LUMI, T(
        "You must be Ada's granddaughter. You have her nose. And her habit of standing in doorways with your "
        "mouth open.",
        "너 에이다의 손녀구나! 코가 꼭 닮았어. 문간에 서서 입을 헤 벌리는 버릇까지.",
        "Tú debes de ser la nieta de Ada. Tienes su nariz. Y su costumbre de quedarse en la puerta con la "
        "boca abierta.",
        "Ты, наверное, внучка Ады! У тебя её нос. И её привычка стоять в дверях с открытым ртом."),
        char=e.char(LUMI, 1, face=2, emotion=4))
    e.say(ME, T(
        "A talking moth. I am talking to a moth.",
        "말하는 나방. 나 지금 나방이랑 대화하고 있어.",
        "Una polilla que habla. Estoy hablando con una polilla.",
        "Говорящий мотылёк. Я разговариваю с мотыльком."),
        char=e.char(LUMI, 1, face=1))
    e.say(LUMI, T(
        "A [b]lantern spirit[/b], thank you very much. I'm Lumi. I keep the oldest light in this shop burning.",
        "[b]등불 정령[/b]이거든, 실례야! 난 루미. 이 가게에서 제일 오래된 불빛을 지키고 있어.",
        "Un [b]espíritu de farol[/b], muchas gracias. Soy Lumi. Mantengo encendida la luz más antigua de "
        "esta tienda.",
        "Я [b]дух фонаря[/b], вообще-то! Меня зовут Люми. Я берегу самый старый огонь в этой лавке."),
        char=e.char(LUMI, 1, face=3, emotion=3))
    e.say(LUMI, T(
        "Or I did... until the lamp oil ran out. I'm a little faded these days.",
        "아니, 지켰었지... 등유가 다 떨어지기 전까진. 요즘은 좀 희미해졌어.",
        "O lo hacía... hasta que se acabó el aceite. Estos días estoy un poco apagada.",
        "Вернее, берегла... пока не кончилось масло. Я теперь немного потускнела."),
        speed=0.8, char=e.char(LUMI, 1, face=4), screen=e.screen("fx_vignette", "FadeOutIn", 1.5))
    e.say(REN, T(
        "Is everything all right in here? I saw a light from across the street.",
        "괜찮으세요? 길 건너편에서 불빛이 보여서요.",
        "¿Todo bien por aquí? Vi una luz desde el otro lado de la calle.",
        "У вас всё в порядке? Я увидел свет с той стороны улицы."),
        char=e.char(REN, 1, face=1, effect="FadeIn", position="Right", duration=0.6), sfx="sfx_bell")
    e.say(ME, T(
        "Ah! Sorry! I'm the new owner. Well, the granddaughter. Of the old owner.",
        "앗! 죄송해요! 제가 새 주인이에요. 그러니까, 손녀요. 원래 주인의.",
        "¡Ah! ¡Perdón! Soy la nueva dueña. Bueno, la nieta. De la antigua dueña.",
        "Ой! Простите! Я новая хозяйка. То есть внучка. Прежней хозяйки."),
        speed=1.3, char=e.char(REN, 1, face=3, emotion=1, position="Right"))
    e.say(REN, T(
        "Ren. I mend clocks next door. Your grandmother used to bring me tea when my hands got too cold to work.",
        "렌입니다. 옆집에서 시계를 고쳐요. 손이 곱아 일을 못 할 때면 할머님이 차를 가져다주시곤 했죠.",
        "Soy Ren. Arreglo relojes aquí al lado. Tu abuela me traía té cuando tenía las manos demasiado frías "
        "para trabajar.",
        "Рен. Я чиню часы по соседству. Ваша бабушка приносила мне чай, когда у меня от холода немели руки."),
        char=e.char(REN, 1, face=2, position="Right"))
    e.say(REN, T(
        "And you are...?",
        "그쪽은...?",
        "¿Y tú eres...?",
        "А вы...?"),
        char=e.char(REN, 1, face=1, position="Right"))
    e.say(ME, T(
        "{0}. I'm {0}.",
        "{0}. 그게 제 이름이에요.",
        "{0}. Me llamo {0}.",
        "{0}. Меня зовут {0}."),
        char=e.char(REN, 1, face=1, position="Right"))
    e.say(REN, T(
        "{0}. Welcome to Lantern Lane.",
        "{0} 씨. 등불 골목에 오신 걸 환영해요.",
        "{0}. Bienvenida a la calle de los Faroles.",
        "{0}. Добро пожаловать в Фонарный переулок."),
        char=e.char(REN, 1, face=2, position="Right"))
    e.say(LUMI, T(
        "He can't see me, by the way. Nobody can. Except you, apparently.",
        "참고로 저 사람은 나 못 봐. 아무도 못 봐. 너 말고는 말이야.",
        "Por cierto, él no puede verme. Nadie puede. Excepto tú, por lo visto.",
        "Он меня, кстати, не видит. Никто не видит. Кроме тебя, как выяснилось."),
        char=e.char(LUMI, 1, face=1))
    e.say(NARRATION, T(
        "[i]So I'm the only one who can see her. Wonderful. A perfectly normal first day.[/i]",
        "[i]나만 볼 수 있다니. 멋지네. 아주 평범한 첫날이야.[/i]",
        "[i]Así que soy la única que puede verla. Maravilloso. Un primer día de lo más normal.[/i]",
        "[i]Значит, её вижу только я. Чудесно. Совершенно обычный первый день.[/i]"))
    e.say(REN, T(
        "That old lantern in the back... Ada always said it must never go out. If it's flickering, it needs "
        "oil and a new wick.",
        "안쪽에 있는 그 오래된 등불... 에이다 할머님은 절대 꺼뜨리면 안 된다고 하셨어요. 깜빡인다면 기름이랑 새 심지가 "
        "필요할 거예요.",
        "Ese farol viejo del fondo... Ada siempre decía que nunca debía apagarse. Si parpadea, necesita aceite "
        "y una mecha nueva.",
        "Тот старый фонарь в глубине... Ада всегда говорила, что он не должен гаснуть. Раз мигает, ему нужно "
        "масло и новый фитиль."),
        char=e.char(REN, 1, face=1))
    e.say(REN, T(
        "I have some oil in my workshop. Shall I light it for you, or would you like to do it yourself?",
        "제 작업실에 기름이 좀 있어요. 제가 켜 드릴까요, 아니면 직접 켜 보시겠어요?",
        "Tengo algo de aceite en el taller. ¿Quieres que lo encienda yo, o prefieres hacerlo tú misma?",
        "У меня в мастерской есть масло. Зажечь его для вас, или хотите сами?"),
        char=e.char(REN, 1, face=2))
    e.ask(101, time_limit=10)

    e.option(T("I'll light it myself.", "제가 직접 켤게요.", "Lo encenderé yo misma.", "Я зажгу сама."))
    e.say(ME, T(
        "I'd like to do it myself. It feels like something she'd want me to do.",
        "제 손으로 켜 보고 싶어요. 할머니도 그걸 바라셨을 것 같아서요.",
        "Me gustaría hacerlo yo. Siento que es lo que ella habría querido.",
        "Я хочу сама. Мне кажется, бабушка хотела бы именно этого."),
        char=e.char(REN, 1, face=2))
    e.say(REN, T(
        "Then hold the match steady. Lanterns can tell when you're nervous.",
        "그럼 성냥을 꼭 잡으세요. 등불은 긴장한 걸 귀신같이 알아채거든요.",
        "Entonces sujeta firme la cerilla. Los faroles notan cuando estás nerviosa.",
        "Тогда держите спичку ровно. Фонари чувствуют, когда волнуешься."),
        char=e.char(REN, 1, face=2))

    e.option(T("Could you show me how?", "어떻게 하는지 알려 주실래요?", "¿Me enseñas cómo se hace?",
               "Покажете, как это делается?"))
    e.say(ME, T(
        "Could you show me how? I've never lit anything older than a birthday candle.",
        "어떻게 하는지 알려 주실래요? 생일 초보다 오래된 건 켜 본 적이 없어서요.",
        "¿Me enseñas cómo? Nunca he encendido nada más antiguo que una vela de cumpleaños.",
        "Покажете, как? Я не зажигала ничего старше свечки на торте."),
        char=e.char(REN, 1, face=1))
    e.say(REN, T(
        "Here. Cup your hand around the flame, like this. Gently.",
        "자, 이렇게 불꽃을 손으로 감싸요. 살살.",
        "Mira. Rodea la llama con la mano, así. Con suavidad.",
        "Вот так. Прикройте пламя ладонью. Осторожно."),
        char=e.char(REN, 1, face=2, effect="ZoomIn", position="Torso", duration=0.8))
    e.say(NARRATION, T(
        "His fingers were warm and smelled faintly of brass polish. I tried very hard to concentrate on the "
        "match.",
        "그의 손가락은 따뜻했고, 희미하게 놋쇠 광택제 냄새가 났다. 나는 성냥에 집중하려고 무진장 애썼다.",
        "Sus dedos eran cálidos y olían ligeramente a limpiametales. Me esforcé muchísimo por concentrarme en "
        "la cerilla.",
        "Его пальцы были тёплыми и едва уловимо пахли полиролью для латуни. Я изо всех сил старалась думать о "
        "спичке."),
        char=e.char(REN, 1, face=1, position="Torso"))
    e.join()

    e.say(NARRATION, T(
        "The wick caught. Gold light filled the glass, climbed the walls, and slipped into every lantern in "
        "the shop at once.",
        "심지에 불이 붙었다. 금빛이 유리를 채우고 벽을 타고 오르더니, 가게 안의 모든 등불 속으로 한꺼번에 스며들었다.",
        "La mecha prendió. Una luz dorada llenó el cristal, trepó por las paredes y se coló a la vez en todos "
        "los faroles de la tienda.",
        "Фитиль занялся. Золотой свет наполнил стекло, взбежал по стенам и разом перетёк во все фонари лавки."),
        box=CENTER, auto=True, illust=e.illust("il_lantern_lit", "Illust", "FadeIn", 1.5),
        screen=e.screen("fx_white", "FadeInOut", 1.2), sfx="sfx_wings")
    e.say(NARRATION, T(
        "For a heartbeat, deep inside the flame, I thought I saw Grandmother smiling.",
        "아주 잠깐, 불꽃 깊은 곳에서 할머니가 웃고 계신 것 같았다.",
        "Por un instante, en lo más hondo de la llama, me pareció ver a la abuela sonriendo.",
        "На один удар сердца мне показалось, что в глубине пламени улыбается бабушка."),
        speed=0.8, illust=e.illust("il_lantern_lit", "Illust", "ExtremeZoomIn", 1.2, value=2.5))
    e.say(LUMI, T(
        "[FFD27A]I'm back! I'm bright again![-] Oh, I could kiss you. I won't. Moth dust gets everywhere.",
        "[FFD27A]돌아왔어! 다시 반짝반짝해![-] 아, 뽀뽀해 주고 싶다. 안 할게. 나방 가루가 사방에 묻거든.",
        "[FFD27A]¡He vuelto! ¡Vuelvo a brillar![-] Ay, te daría un beso. No lo haré. El polvo de polilla se "
        "pega a todo.",
        "[FFD27A]Я вернулась! Я снова сияю![-] Ох, расцеловала бы тебя. Но не буду. Пыльца с крыльев потом "
        "везде."),
        speed=1.3, char=e.char(LUMI, 1, face=2, emotion=4, effect="ZoomIn", duration=0.6))
    e.say(REN, T(
        "Did... did every lantern in here just light itself?",
        "방금... 등불이 전부 저절로 켜진 건가요?",
        "¿Acaso... todos los faroles se acaban de encender solos?",
        "Это что... все фонари сейчас зажглись сами?"),
        char=e.char(REN, 1, face=3, emotion=1))
    e.say(ME, T(
        "Ha ha... must be the draught?",
        "하하... 외풍 때문인가 봐요?",
        "Ja, ja... ¿será la corriente?",
        "Ха-ха... сквозняк, наверное?"),
        char=e.char(REN, 1, face=3))
    e.say(REN, T(
        "Hm. Ada used to say this shop had a mind of its own.",
        "흠. 에이다 할머님은 이 가게에 자기 생각이 있다고 하셨죠.",
        "Mm. Ada decía que esta tienda tenía voluntad propia.",
        "Хм. Ада говорила, что у этой лавки свой характер."),
        char=e.char(REN, 1, face=1))
    e.say(REN, T(
        "Goodnight, {0}. Knock on my door if the shop starts talking back.",
        "잘 자요, {0} 씨. 가게가 말대답이라도 하면 우리 집 문을 두드려요.",
        "Buenas noches, {0}. Llama a mi puerta si la tienda empieza a contestarte.",
        "Спокойной ночи, {0}. Стучите ко мне, если лавка начнёт вам отвечать."),
        char=e.char(REN, 1, face=2, effect="FadeOut", duration=1))
    e.say(LUMI, T(
        "It [i]does[/i] talk back. You can tell him tomorrow.",
        "[i]진짜로[/i] 대답하는데. 내일 말해 줘.",
        "[i]Sí[/i] que contesta. Ya se lo dirás mañana.",
        "Она [i]правда[/i] отвечает. Завтра ему скажешь."),
        char=e.char(LUMI, 1, face=2), sfx="sfx_bell")
    # The built-in prologue stops here; played from the content bundle it goes on. The next record
    # only sets the morning scene: when the prologue is resumed after sign-in, the game rebuilds the
    # screen from it and goes straight on to the record after it.
    e.say(NARRATION, T(
        "That night I fell asleep behind the counter, surrounded by a hundred little lights.",
        "그날 밤, 나는 백 개의 작은 불빛에 둘러싸인 채 계산대 뒤에서 잠들었다.",
        "Esa noche me quedé dormida detrás del mostrador, rodeada de cien lucecitas.",
        "В ту ночь я уснула за прилавком, окружённая сотней маленьких огоньков."),
        bg=e.bg("bg_shop_night", "FadeOut", 1.5), bgm="1", escape="Prologue")
    e.say(NARRATION, T(
        "Morning came in through the dusty windows, the colour of weak tea.",
        "아침 햇살이 먼지 낀 창으로 들어왔다. 연하게 우린 홍차 같은 빛깔이었다.",
        "La mañana entró por las ventanas polvorientas, del color de un té flojo.",
        "Утро вошло в пыльные окна, цвета жидкого чая."),
        bg=e.bg("bg_shop_day"), screen=e.screen("fx_black", "FadeOut", 1.5), bgm="bgm_shop")
    e.say(LUMI, T(
        "Good morning, shopkeeper! You snore, by the way. Very politely.",
        "좋은 아침, 주인님! 참고로 너 코 골더라. 아주 얌전하게.",
        "¡Buenos días, tendera! Por cierto, roncas. Con mucha educación.",
        "Доброе утро, хозяйка! Ты, кстати, храпишь. Очень вежливо."),
        char=e.char(LUMI, 1, face=2, effect="FadeIn", duration=0.6))
    e.say(ME, T(
        "I do [b]not[/b] snore.",
        "나 코 [b]안[/b] 골거든.",
        "Yo [b]no[/b] ronco.",
        "Я [b]не[/b] храплю."),
        char=e.char(LUMI, 1, face=2, emotion=4))
    e.say(LUMI, T(
        "Like a little kettle. It was lovely.",
        "꼭 작은 주전자 같았어. 귀여웠다니까.",
        "Como una teterita. Fue precioso.",
        "Как маленький чайник. Очень мило."),
        char=e.char(LUMI, 1, face=2))
    e.say(NARRATION, T(
        "In daylight the shop looked less haunted and more... tired. Dust on the shelves, cracked glass, a "
        "ledger full of unpaid repairs.",
        "낮에 보니 가게는 유령의 집이라기보다는... 지쳐 보였다. 선반 위의 먼지, 금 간 유리, 받지 못한 수리비로 가득한 장부.",
        "A la luz del día, la tienda parecía menos encantada y más... cansada. Polvo en los estantes, "
        "cristales rotos, un libro de cuentas lleno de reparaciones sin cobrar.",
        "Днём лавка казалась не заколдованной, а... усталой. Пыль на полках, треснувшие стёкла, гроссбух, "
        "полный неоплаченных заказов."),
        bg=e.bg("bg_shop_day", "LookRight", 1.2))
    e.say(NARRATION, T(
        "Under the ledger lay an envelope sealed with lantern wax, addressed in Grandmother's looping hand: "
        "[u]To the next keeper of the light[/u].",
        "장부 밑에 등불 밀랍으로 봉한 봉투가 있었다. 할머니 특유의 둥글둥글한 글씨로 이렇게 적혀 있었다. "
        "[u]다음 등불지기에게[/u].",
        "Bajo el libro había un sobre sellado con cera de farol, con la letra redonda de la abuela: "
        "[u]Para quien cuide la luz después de mí[/u].",
        "Под гроссбухом лежал конверт с печатью из фонарного воска, надписанный бабушкиным округлым почерком: "
        "[u]Следующему хранителю огня[/u]."),
        bg=e.bg("bg_shop_day"), illust=e.illust("il_letter", "Illust", "RotateBottomToRight", 1),
        sfx="sfx_paper")
    e.say(ME, T(
        "'The next keeper of the light'... that's me now, isn't it?",
        "'다음 등불지기'... 이제 그게 나인 거지?",
        "'Quien cuide la luz'... ahora esa soy yo, ¿verdad?",
        "«Следующему хранителю огня»... теперь это я, да?"),
        illust=e.illust("il_letter"))
    e.say(NARRATION, T(
        "[i]My dear, the lanterns of this shop carry letters that could never be sent. Deliver them, and the "
        "lights will lead you to what I left behind.[/i]",
        "[i]얘야, 이 가게의 등불들에는 끝내 부치지 못한 편지들이 담겨 있단다. 그 편지들을 전해 주렴. 그러면 불빛이 내가 "
        "남겨 둔 것으로 너를 이끌어 줄 거야.[/i]",
        "[i]Cariño, los faroles de esta tienda guardan cartas que nunca pudieron enviarse. Entrégalas, y las "
        "luces te llevarán hasta lo que dejé para ti.[/i]",
        "[i]Милая, в фонарях этой лавки хранятся письма, которые так и не удалось отправить. Доставь их, и "
        "огни приведут тебя к тому, что я оставила.[/i]"),
        speed=0.9, illust=e.illust("il_letter", "Illust", "ZoomIn", 1, value=1.4))
    e.say(LUMI, T(
        "Letters that could never be sent? Oh. [i]Oh.[/i] She never told me that part!",
        "부치지 못한 편지? 아. [i]아아.[/i] 그 얘긴 나한테 한 번도 안 했는데!",
        "¿Cartas que nunca se enviaron? Oh. [i]Oh.[/i] ¡Esa parte nunca me la contó!",
        "Письма, которые не удалось отправить? Ох. [i]Ох.[/i] Вот этого она мне никогда не рассказывала!"),
        char=e.char(LUMI, 1, face=3, emotion=1), illust=e.illust("il_letter", "Illust", "FadeOut", 0.8))
    e.say(ME, T(
        "Then I guess we'll find out together. Partners?",
        "그럼 같이 알아보자. 우리 파트너 할래?",
        "Entonces lo descubriremos juntas. ¿Socias?",
        "Значит, выясним вместе. Будем напарницами?"),
        char=e.char(ME, 2, face=2, emotion=4, effect="FadeIn", duration=0.6))
    e.say(LUMI, T(
        "Partners! I've never been anyone's partner. I'll be the best one. The [b]brightest[/b]!",
        "파트너! 누구 파트너가 돼 본 건 처음이야. 최고의 파트너가 될게. 제일 [b]반짝이는[/b] 파트너!",
        "¡Socias! Nunca he sido socia de nadie. Seré la mejor. ¡La más [b]brillante[/b]!",
        "Напарницы! Я никогда ни с кем не была напарницей. Я буду лучшей. Самой [b]яркой[/b]!"),
        speed=1.3, char=e.char(LUMI, 1, face=2, emotion=2))
    e.say(NARRATION, T(
        "And so began my first week in Port Quill: with a moth, a clockmaker, and a shop full of unsent letters.",
        "그렇게 포트 퀼에서의 첫 주가 시작되었다. 나방 한 마리와 시계공 한 사람, 그리고 부치지 못한 편지로 가득한 가게와 함께.",
        "Y así empezó mi primera semana en Port Quill: con una polilla, un relojero y una tienda llena de "
        "cartas sin enviar.",
        "Так началась моя первая неделя в Порт-Квилле: с мотылька, часовщика и лавки, полной неотправленных "
        "писем."),
        box=CENTER, auto=True, screen=e.screen("fx_white", "FadeIn", 2), bgm="1")
    return e


# ==== EPISODE_01: the returned letters, the library and the harbour ================================


def episode_01() -> Episode:
    e = Episode("EPISODE_01", ENUMS)
    e.say(NARRATION, T(
        "Three days later, I had swept every floor, mended two paper lanterns badly, and learned that Lumi "
        "sings when she's bored.",
        "사흘 뒤, 나는 바닥을 전부 쓸었고, 종이 등 두 개를 엉성하게 고쳤으며, 루미가 심심하면 노래를 부른다는 걸 알게 되었다.",
        "Tres días después, había barrido todos los suelos, arreglado mal dos faroles de papel y descubierto "
        "que Lumi canta cuando se aburre.",
        "Три дня спустя я подмела все полы, кое-как починила два бумажных фонаря и узнала, что Люми поёт, "
        "когда ей скучно."),
        bg=e.bg("bg_shop_day", "FadeIn", 1.2), bgm="bgm_shop")
    e.say(LUMI, T(
        "♪ Oil and wick and a little bit of glass, a light for every window and a lamp for every lass... ♪",
        "♪ 기름 한 방울, 심지 하나, 유리 조금~ 창마다 불빛 하나, 집집마다 등불 하나~ ♪",
        "♪ Aceite y mecha y un poquito de cristal, una luz en cada ventana y un farol en cada portal... ♪",
        "♪ Капля масла, фитилёк да стёклышко в придачу, огонёк — в каждое окно, фонарик — на удачу... ♪"),
        chip=LUMI, speed=0.9)
    e.say(DORIAN, T(
        "Delivery for number nine, Lantern Lane! Careful, it's... whoa, the lights are on! Nobody's lit this "
        "place in a year!",
        "등불 골목 9번지 배달이요! 조심하세요, 이거... 우와, 불이 켜져 있네! 여기 일 년 내내 깜깜했는데!",
        "¡Entrega para el número nueve de la calle de los Faroles! Cuidado, que es... ¡hala, las luces están "
        "encendidas! ¡Nadie las encendía desde hace un año!",
        "Доставка в Фонарный переулок, дом девять! Осторожно, там... ого, свет горит! Тут уже год никто не "
        "зажигал!"),
        speed=1.5, char=e.char(DORIAN, 1, face=2, effect="FadeIn", position="Right", duration=0.5),
        sfx="sfx_bell")
    e.say(ME, T(
        "Hello! I'm the new owner, {0}.",
        "안녕하세요! 여기 새 주인이에요. 이름은 {0}.",
        "¡Hola! Soy la nueva dueña, {0}.",
        "Здравствуйте! Я новая хозяйка, {0}."),
        char=e.char(DORIAN, 1, face=3, position="Right"))
    e.say(DORIAN, T(
        "Dorian! Fastest courier in Port Quill. Possibly the only courier in Port Quill. Sign here, please!",
        "전 도리안! 포트 퀼에서 제일 빠른 배달부죠. 어쩌면 포트 퀼의 유일한 배달부고요. 여기 서명 부탁해요!",
        "¡Dorian! El mensajero más rápido de Port Quill. Posiblemente el único mensajero de Port Quill. ¡Firma "
        "aquí, por favor!",
        "Дориан! Самый быстрый курьер Порт-Квилла. Возможно, единственный курьер Порт-Квилла. Распишитесь вот "
        "тут!"),
        speed=1.4, char=e.char(DORIAN, 1, face=2, emotion=4, position="Right"))
    e.say(NARRATION, T(
        "The parcel was addressed to my grandmother. Inside was a bundle of letters tied with blue ribbon, every "
        "one stamped [i]Recipient unknown[/i].",
        "소포는 할머니 앞으로 온 것이었다. 안에는 파란 리본으로 묶은 편지 다발이 들어 있었고, 한 통도 빠짐없이 "
        "[i]수취인 불명[/i] 도장이 찍혀 있었다.",
        "El paquete iba dirigido a mi abuela. Dentro había un fajo de cartas atadas con una cinta azul, todas "
        "con el sello [i]Destinatario desconocido[/i].",
        "Посылка была на имя бабушки. Внутри лежала пачка писем с голубой лентой, и на каждом стоял штамп "
        "[i]Адресат неизвестен[/i]."),
        sfx="sfx_paper")
    e.say(DORIAN, T(
        "Returned letters? Huh. Those usually end up on the post office's dead-letter shelf, not back with the "
        "sender.",
        "반송된 편지요? 희한하네. 그런 건 보통 우체국 미배달 선반에 쌓이지, 보낸 사람한테 돌아오진 않거든요.",
        "¿Cartas devueltas? Qué raro. Esas suelen acabar en el estante de cartas sin entregar de correos, no otra "
        "vez con el remitente.",
        "Возвращённые письма? Странно. Обычно такие оседают на полке невостребованной почты, а не "
        "возвращаются к отправителю."),
        char=e.char(DORIAN, 1, face=4, position="Right"))
    e.say(LUMI, T(
        "Those are [b]lantern letters[/b]! Look, the wax seals are glowing. Only you can see it.",
        "그거 [b]등불 편지[/b]야! 봐, 밀랍 봉인이 빛나고 있잖아. 너한테만 보이는 거야.",
        "¡Son [b]cartas de farol[/b]! Mira, los sellos de cera brillan. Solo tú puedes verlo.",
        "Это [b]фонарные письма[/b]! Смотри, восковые печати светятся. Это видишь только ты."),
        char=e.char(LUMI, 1, face=3, effect="FadeIn", duration=0.5))
    e.say(ME, T(
        "Dorian, do you know how I could find out who these were meant for? The names are all smudged.",
        "도리안 씨, 이 편지들이 원래 누구한테 가는 거였는지 알아낼 방법이 있을까요? 이름이 다 번져 버렸어요.",
        "Dorian, ¿sabes cómo podría averiguar para quién eran? Los nombres están todos borrosos.",
        "Дориан, вы не знаете, как выяснить, кому они предназначались? Имена все расплылись."),
        char=e.char(DORIAN, 1, face=1))
    e.say(DORIAN, T(
        "The library keeps the old town registers. Mika knows every name in Port Quill, and their grandmothers' "
        "names too.",
        "도서관에 옛날 마을 명부가 있어요. 미카는 포트 퀼 사람 이름을 전부 알아요. 그 사람들 할머니 이름까지요.",
        "La biblioteca guarda los viejos registros del pueblo. Mika se sabe todos los nombres de Port Quill, "
        "y también los de sus abuelas.",
        "В библиотеке хранятся старые городские книги учёта. Мика знает всех в Порт-Квилле — и даже их "
        "бабушек."),
        char=e.char(DORIAN, 1, face=2))
    e.say(DORIAN, T(
        "Or try the harbour. Sailors remember everyone who ever waved at a ship.",
        "아니면 항구로 가 보세요. 선원들은 배에 손 한 번 흔들어 준 사람까지 다 기억하거든요.",
        "O prueba en el puerto. Los marineros recuerdan a todo el que alguna vez saludó a un barco.",
        "Или загляните в гавань. Моряки помнят каждого, кто хоть раз помахал кораблю."),
        char=e.char(DORIAN, 1, face=1))
    e.ask(201)

    e.option(T("Go to the library", "도서관에 간다", "Ir a la biblioteca", "Пойти в библиотеку"))
    e.say(NARRATION, T(
        "The library smelled of rain-soaked paper and cold tea. Behind a tower of ledgers sat a young man with "
        "violet hair and glasses sliding down his nose.",
        "도서관에서는 비에 젖은 종이와 식은 차 냄새가 났다. 장부 더미 너머에 보랏빛 머리의 청년이 코끝으로 흘러내리는 "
        "안경을 쓰고 앉아 있었다.",
        "La biblioteca olía a papel mojado y a té frío. Tras una torre de registros se sentaba un joven de pelo "
        "violeta, con las gafas resbalándole por la nariz.",
        "В библиотеке пахло сырой бумагой и остывшим чаем. За башней из книг учёта сидел юноша с фиолетовыми "
        "волосами и сползающими на нос очками."),
        bg=e.bg("bg_library", "FadeOutIn", 1.2), sfx="sfx_paper")
    e.say(MIKA, T(
        "We close at six. It is five fifty-eight. You have two minutes. Choose your question carefully.",
        "여섯 시에 문 닫습니다. 지금은 다섯 시 오십팔 분. 2분 남았습니다. 질문은 신중하게 고르시죠.",
        "Cerramos a las seis. Son las seis menos dos. Tiene dos minutos. Elija bien su pregunta.",
        "Мы закрываемся в шесть. Сейчас без двух шесть. У вас две минуты. Выбирайте вопрос тщательно."),
        char=e.char(MIKA, 1, face=1, effect="FadeIn", duration=0.6))
    e.say(ME, T(
        "Who were these letters for? They all came back from the post office!",
        "이 편지들, 원래 누구한테 가는 거였어요? 전부 우체국에서 되돌아왔어요!",
        "¿Para quién eran estas cartas? ¡Todas volvieron de correos!",
        "Кому были эти письма? Их все вернула почта!"),
        speed=1.4, char=e.char(MIKA, 1, face=1, emotion=1))
    e.say(MIKA, T(
        "...This is Ada's handwriting. I'd know those loops anywhere. She borrowed [b]every[/b] sea chart we own.",
        "...에이다 씨 글씨군요. 이 동글동글한 필체는 어디서 봐도 압니다. 저희 도서관 해도를 [b]전부[/b] 빌려 가신 분이죠.",
        "...Es la letra de Ada. Reconocería esos bucles en cualquier parte. Se llevó prestadas [b]todas[/b] "
        "nuestras cartas náuticas.",
        "...Это почерк Ады. Эти завитки я узнаю где угодно. Она брала у нас [b]все[/b] морские карты до единой."),
        char=e.char(MIKA, 1, face=3, effect="ZoomIn", duration=0.8))
    e.say(MIKA, T(
        "These names are from the old harbour registry. Sailors, mostly. Come. The harbour office keeps its "
        "lamps lit late.",
        "이 이름들은 옛 항구 명부에 있는 거예요. 대부분 선원이고요. 가시죠. 항만 사무소는 늦게까지 불을 켜 둡니다.",
        "Estos nombres son del antiguo registro del puerto. Marineros, casi todos. Venga. La oficina del "
        "puerto tiene las lámparas encendidas hasta tarde.",
        "Эти имена из старого портового реестра. В основном моряки. Идёмте. В конторе гавани огни горят "
        "допоздна."),
        char=e.char(MIKA, 1, face=2))
    e.say(SASHA, T(
        "Mika! You never come down to the docks. Who's the drowned kitten?",
        "미카! 네가 부두까지 내려오다니 별일이네. 이 물에 빠진 고양이는 누구야?",
        "¡Mika! Tú nunca bajas al muelle. ¿Y este gatito empapado quién es?",
        "Мика! Ты же никогда не спускаешься к докам. А это что за мокрый котёнок?"),
        bg=e.bg("bg_harbor_rain", "FadeIn", 1), bgm="bgm_rain", sfx="sfx_rain",
        char=e.char(SASHA, 1, face=2, effect="FadeIn", position="Right", duration=0.6))
    e.say(ME, T(
        "I'm {0}. And I'm not drowned. Just... a little damp.",
        "전 {0}. 그리고 물에 빠진 거 아니에요. 그냥... 좀 젖었을 뿐이라고요.",
        "Soy {0}. Y no estoy empapada. Solo... un poco mojada.",
        "Я {0}. И я не мокрая насквозь. Просто... слегка промокла."),
        char=e.char(SASHA, 1, face=2, emotion=4, position="Right"))
    e.say(SASHA, T(
        "Sasha. I sail the mail boat when the sea lets me. Welcome to the wettest town on the coast.",
        "난 사샤. 바다가 허락할 때면 우편선을 몰지. 해안에서 제일 축축한 마을에 온 걸 환영해.",
        "Sasha. Llevo el barco del correo cuando el mar me deja. Bienvenida al pueblo más húmedo de la costa.",
        "Саша. Вожу почтовое судно, когда море позволяет. Добро пожаловать в самый сырой город на побережье."),
        char=e.char(SASHA, 1, face=2, position="Right"))

    e.option(T("Go to the harbour", "항구에 간다", "Ir al puerto", "Пойти в гавань"))
    e.say(NARRATION, T(
        "The harbour was drowning in grey. Ropes creaked, boats knocked together, and somewhere a bell buoy "
        "complained about the weather.",
        "항구는 온통 잿빛에 잠겨 있었다. 밧줄이 삐걱대고 배들이 서로 부딪쳤으며, 어딘가에서 종 부표가 날씨 탓을 하듯 울어 댔다.",
        "El puerto se ahogaba en gris. Crujían las amarras, los barcos chocaban entre sí y, en algún lugar, "
        "una boya de campana se quejaba del tiempo.",
        "Гавань тонула в сером. Скрипели канаты, лодки стукались бортами, и где-то колокольный буй жаловался "
        "на погоду."),
        bg=e.bg("bg_harbor_rain", "FadeOutIn", 1.2), bgm="bgm_rain", sfx="sfx_rain")
    e.say(SASHA, T(
        "Lost, landlubber? You're standing right where the waves like to jump.",
        "길 잃었어, 뭍사람? 거기, 파도가 제일 잘 덮치는 자리야.",
        "¿Perdida, marinera de agua dulce? Estás justo donde les gusta saltar a las olas.",
        "Заблудилась, сухопутная? Ты стоишь ровно там, где любят прыгать волны."),
        char=e.char(SASHA, 1, face=1, effect="FadeIn", position="Left", duration=0.6))
    e.say(ME, T(
        "I'm looking for the people these letters were meant for. They're from my grandmother, Ada.",
        "이 편지를 받을 사람들을 찾고 있어요. 저희 할머니, 에이다가 쓰신 거예요.",
        "Busco a las personas a quienes iban dirigidas estas cartas. Son de mi abuela, Ada.",
        "Я ищу тех, кому предназначались эти письма. Их писала моя бабушка, Ада."),
        char=e.char(SASHA, 1, face=1, position="Left"))
    e.say(SASHA, T(
        "Ada? The lantern lady? She lit a lamp on the pier every night so the fishing boats could find their "
        "way home.",
        "에이다? 등불 할머니? 고깃배들이 집을 찾아올 수 있게 매일 밤 부두에 등을 켜 주던 분이잖아.",
        "¿Ada? ¿La señora de los faroles? Encendía una lámpara en el muelle cada noche para que los pesqueros "
        "encontraran el camino a casa.",
        "Ада? Та самая фонарщица? Она каждую ночь зажигала лампу на пирсе, чтобы рыбацкие лодки находили "
        "дорогу домой."),
        char=e.char(SASHA, 1, face=3, position="Left"))
    e.say(SASHA, T(
        "Half these names are sailors who never came back. For the rest, you'd want the library. I'm better "
        "with knots than names.",
        "여기 이름 절반은 끝내 돌아오지 못한 선원들이야. 나머지는 도서관에 물어봐. 난 이름보다 매듭을 더 잘 알거든.",
        "La mitad de estos nombres son marineros que nunca volvieron. Para el resto, mejor la biblioteca. A mí "
        "se me dan mejor los nudos que los nombres.",
        "Половина этих имён — моряки, которые так и не вернулись. С остальными тебе в библиотеку. Я в узлах "
        "разбираюсь лучше, чем в именах."),
        char=e.char(SASHA, 1, face=4, position="Left"))
    e.say(MIKA, T(
        "Sasha, the harbourmaster's logbook is overdue again. Oh. Who is this?",
        "사샤, 항만장 일지 반납 기한이 또 지났습니다. ...아. 이분은 누구시죠?",
        "Sasha, el cuaderno de bitácora del capitán del puerto vuelve a estar vencido. Ah. ¿Y usted quién es?",
        "Саша, вахтенный журнал начальника порта снова просрочен. О. А вы кто?"),
        char=e.char(MIKA, 1, face=1, effect="FadeIn", position="Right", duration=0.6))
    e.say(ME, T(
        "I'm {0}, Ada's granddaughter. Could you help me with these names?",
        "전 {0}, 에이다 할머니의 손녀예요. 이 이름들 좀 봐 주실 수 있어요?",
        "Soy {0}, la nieta de Ada. ¿Podría ayudarme con estos nombres?",
        "Я {0}, внучка Ады. Вы не поможете мне с этими именами?"),
        char=e.char(MIKA, 1, face=1, position="Right"))
    e.say(MIKA, T(
        "Mika, the town librarian. ...Ada's handwriting. I'd know those loops anywhere. Let me see.",
        "마을 사서 미카입니다. ...에이다 씨 글씨군요. 이 필체는 어디서 봐도 압니다. 좀 보죠.",
        "Mika, el bibliotecario del pueblo. ...La letra de Ada. Reconocería esos bucles en cualquier parte. "
        "Déjeme ver.",
        "Мика, городской библиотекарь. ...Почерк Ады. Эти завитки я узнаю где угодно. Позвольте взглянуть."),
        char=e.char(MIKA, 1, face=3, effect="ZoomIn", position="Right", duration=0.8))
    e.join()

    e.say(NARRATION, T(
        "Under the dripping awning of the harbour office, Mika read out names from the registry while Sasha "
        "told us which ships they had sailed on.",
        "빗물이 뚝뚝 떨어지는 항만 사무소 차양 아래서, 미카는 명부의 이름을 읽어 내려갔고 사샤는 그 사람들이 탔던 배 "
        "이야기를 들려주었다.",
        "Bajo el toldo goteante de la oficina del puerto, Mika leía nombres del registro mientras Sasha nos "
        "contaba en qué barcos habían navegado.",
        "Под мокрым навесом портовой конторы Мика зачитывал имена из реестра, а Саша рассказывал, на каких "
        "кораблях эти люди ходили."),
        illust=e.illust("il_harbor_meeting", "Illust", "ZoomOut3Step", 0.25))
    e.say(MIKA, T(
        "This one: [b]Elias Marrow[/b], lighthouse keeper. The registry says he moved to the clock tower forty "
        "years ago.",
        "이 사람이요. [b]일라이어스 매로[/b], 등대지기. 명부에 따르면 40년 전에 시계탑으로 거처를 옮겼습니다.",
        "Este: [b]Elias Marrow[/b], farero. Según el registro, se mudó a la torre del reloj hace cuarenta años.",
        "Вот: [b]Элиас Мэрроу[/b], смотритель маяка. По записям, сорок лет назад он переселился в часовую "
        "башню."),
        char=e.char(MIKA, 1, face=1, position="Left"),
        illust=e.illust("il_harbor_meeting", "Illust", "FadeOut", 0.8))
    e.say(SASHA, T(
        "The clock tower? Nobody lives up there now. That clock stopped years ago.",
        "시계탑? 지금은 거기 아무도 안 살아. 그 시계, 멈춘 지 몇 년 됐는걸.",
        "¿La torre del reloj? Ahí ya no vive nadie. Ese reloj se paró hace años.",
        "В часовой башне? Там теперь никто не живёт. Те часы встали много лет назад."),
        char=e.char(SASHA, 1, face=3, position="Right"))
    e.say(NARRATION, T(
        "Thunder cracked right over the bay. Every lantern on the pier swung at once, and every one of them "
        "came to rest pointing the same way.",
        "바로 머리 위에서 천둥이 갈라졌다. 부두의 등불들이 일제히 흔들리더니, 모두 같은 방향을 가리키며 멈췄다.",
        "Un trueno estalló justo sobre la bahía. Todos los faroles del muelle se balancearon a la vez... y "
        "todos se detuvieron señalando hacia el mismo lado.",
        "Гром ударил прямо над заливом. Все фонари на пирсе разом качнулись — и замерли, указывая в одну "
        "сторону."),
        screen=e.screen("", "Shaking", 0.6), sfx="sfx_thunder", vib=1)
    e.say(LUMI, T(
        "They're pointing! They want us to follow: up the hill, toward the clock tower!",
        "가리키고 있어! 따라오라는 거야. 언덕 위로, 시계탑 쪽으로!",
        "¡Están señalando! Quieren que los sigamos: colina arriba, ¡hacia la torre del reloj!",
        "Они показывают! Они хотят, чтобы мы шли за ними — вверх по холму, к часовой башне!"),
        speed=1.3, bg=e.bg("bg_harbor_rain", "ExtremeZoomIn", 1, 3), char=e.char(LUMI, 1, face=3))
    e.say(ME, T(
        "The lanterns are showing us the way... Grandmother wrote that they know the way home.",
        "등불이 길을 알려 주고 있어... 할머니가 그러셨지. 등불은 집으로 가는 길을 안다고.",
        "Los faroles nos están mostrando el camino... La abuela escribió que conocen el camino a casa.",
        "Фонари показывают нам путь... Бабушка писала, что они знают дорогу домой."),
        bg=e.bg("bg_harbor_rain", "Reset"))
    e.say(SASHA, T(
        "You're talking to thin air, lantern girl. I like it. But you'll catch your death out here. Take this.",
        "허공에 대고 말하네, 등불 아가씨. 마음에 들어. 그래도 이러다 감기 걸려 죽겠다. 이거 써.",
        "Le hablas al aire, chica de los faroles. Me gusta. Pero vas a pillar una pulmonía. Toma.",
        "Разговариваешь с воздухом, фонарщица. Мне нравится. Но так ты простудишься насмерть. Держи."),
        char=e.char(SASHA, 1, face=2, emotion=4))
    e.say(NARRATION, T(
        "He held his umbrella over me and stood in the rain himself, as if it were the most ordinary thing in "
        "the world.",
        "그는 내게 우산을 씌워 주고 자기는 빗속에 서 있었다. 세상에서 제일 당연한 일이라는 듯이.",
        "Sostuvo su paraguas sobre mí y se quedó él bajo la lluvia, como si fuera lo más normal del mundo.",
        "Он держал зонт надо мной, а сам стоял под дождём — будто это самое обычное дело на свете."),
        illust=e.illust("cs_umbrella", "CutScene", "AppearLeft", 0.8, 0, 220))
    e.say(ME, T(
        "Won't you get soaked?",
        "그쪽이 다 젖잖아요?",
        "¿Y tú no te vas a empapar?",
        "А ты сам не промокнешь?"),
        illust=e.illust("cs_umbrella", "CutScene", "FadeOutIn", 1, 0, 220))
    e.say(SASHA, T(
        "I'm a sailor. Being wet is my job.",
        "난 선원이야. 젖는 게 일이라고.",
        "Soy marinero. Mojarme es mi trabajo.",
        "Я моряк. Мокнуть — моя работа."),
        char=e.char(SASHA, 1, face=2))
    e.say(MIKA, T(
        "It's nearly dark. The tower path isn't safe at night. Tomorrow, perhaps.",
        "곧 어두워집니다. 밤에 탑으로 가는 길은 위험해요. 내일 가는 게 좋겠군요.",
        "Casi es de noche. El camino a la torre no es seguro a oscuras. Mañana, quizá.",
        "Почти стемнело. Ночью дорога к башне небезопасна. Может быть, завтра."),
        char=e.char(MIKA, 1, face=4, position="Left"))
    e.say(NARRATION, T(
        "The harbour lamps came on one by one. It was time to go home, but not alone, I decided.",
        "항구의 등이 하나둘 켜졌다. 집에 갈 시간이었다. 혼자 가지는 않기로 했다.",
        "Las lámparas del puerto se encendieron una a una. Era hora de volver a casa, pero decidí que no iría "
        "sola.",
        "Портовые фонари зажигались один за другим. Пора было домой — но не одной, решила я."))
    e.ask(202)

    e.option(T("Walk back with Mika", "미카와 함께 걷는다", "Volver con Mika", "Пойти с Микой"))
    e.say(MIKA, T(
        "The library is on your way. I... that is, I suppose I could walk with you. For safety. Statistically "
        "speaking.",
        "도서관이 가는 길에 있으니까요. 저, 그러니까... 같이 걸어도 되겠죠. 안전을 위해서. 통계적으로요.",
        "La biblioteca le queda de camino. Yo... es decir, supongo que podría acompañarla. Por seguridad. "
        "Estadísticamente hablando.",
        "Библиотека вам по пути. Я... то есть, полагаю, я мог бы вас проводить. Ради безопасности. "
        "Статистически говоря."),
        bg=e.bg("bg_street_dusk", "FadeIn", 1), bgm="bgm_night",
        char=e.char(MIKA, 2, face=2, effect="FadeIn", duration=0.5))
    e.say(NARRATION, T(
        "He talked about the history of lighthouses the whole way home, and I didn't mind one bit.",
        "그는 집에 오는 내내 등대의 역사에 대해 이야기했고, 나는 조금도 지루하지 않았다.",
        "Se pasó todo el camino hablando de la historia de los faros, y a mí no me importó lo más mínimo.",
        "Всю дорогу он рассказывал об истории маяков, и я ничуть не возражала."),
        char=e.char(MIKA, 2, face=2, emotion=2))

    e.option(T("Walk back with Sasha", "사샤와 함께 걷는다", "Volver con Sasha", "Пойти с Сашей"))
    e.say(SASHA, T(
        "Come on. I know a shortcut past the bakery. It smells like heaven at closing time.",
        "가자. 빵집 옆으로 지름길이 있어. 문 닫을 때쯤이면 냄새가 끝내주거든.",
        "Vamos. Conozco un atajo por la panadería. A la hora de cerrar huele a gloria.",
        "Пошли. Я знаю короткую дорогу мимо пекарни. Под закрытие там пахнет как в раю."),
        bg=e.bg("bg_street_dusk", "FadeIn", 1), bgm="bgm_bright",
        char=e.char(SASHA, 2, face=2, effect="FadeIn", position="Right", duration=0.5))
    e.say(NARRATION, T(
        "He bought two burnt cinnamon buns at half price and gave me the less burnt one.",
        "그는 반값에 탄 시나몬 롤 두 개를 사서, 덜 탄 쪽을 내게 건넸다.",
        "Compró dos bollos de canela quemados a mitad de precio y me dio el menos quemado.",
        "Он купил за полцены две подгоревшие булочки с корицей и отдал мне ту, что подгорела меньше."),
        char=e.char(SASHA, 2, face=2, emotion=4, position="Right"))

    e.option(T("Walk home with Lumi", "루미와 함께 돌아간다", "Volver con Lumi", "Вернуться с Люми"))
    e.say(LUMI, T(
        "Just the two of us? Good. I'll light the way. I'm very good at it now.",
        "우리 둘만? 좋아. 내가 길을 밝혀 줄게. 이제 나 그거 엄청 잘하거든.",
        "¿Solo nosotras dos? Genial. Yo alumbro el camino. Ahora se me da de maravilla.",
        "Только мы вдвоём? Отлично. Я буду освещать дорогу. У меня теперь это здорово получается."),
        bg=e.bg("bg_street_dusk", "FadeIn", 1), bgm="bgm_night", char=e.char(LUMI, 1, face=2))
    e.say(NARRATION, T(
        "Lumi flew ahead the whole way, a tiny gold star bobbing above the wet cobblestones.",
        "루미는 가는 내내 앞장서 날았다. 젖은 자갈길 위에서 통통 튀는 작은 금빛 별처럼.",
        "Lumi voló delante todo el camino, una estrellita dorada que se mecía sobre los adoquines mojados.",
        "Люми всю дорогу летела впереди — крошечная золотая звёздочка над мокрой брусчаткой."),
        char=e.char(LUMI, 1, face=2, emotion=4))
    e.join()

    e.say(NARRATION, T(
        "Back at the shop, I spread the letters across the counter. One envelope had begun to glow.",
        "가게로 돌아와 계산대 위에 편지들을 펼쳐 놓았다. 봉투 하나가 빛나기 시작했다.",
        "De vuelta en la tienda, extendí las cartas sobre el mostrador. Uno de los sobres había empezado a "
        "brillar.",
        "Вернувшись в лавку, я разложила письма на прилавке. Один конверт начал светиться."),
        bg=e.bg("bg_shop_night", "FadeIn", 1), bgm="bgm_night", sfx="sfx_bell",
        screen=e.screen("fx_vignette", "Flicker", 0.4))
    e.say(NARRATION, T(
        "I unfolded it under the lamp. The words ran all the way down the page, in Grandmother's hand.",
        "등불 아래서 편지를 펼쳤다. 할머니의 글씨가 종이 끝까지 빼곡히 이어져 있었다.",
        "La desplegué bajo la lámpara. Las palabras recorrían toda la página, con la letra de la abuela.",
        "Я развернула его под лампой. Бабушкин почерк тянулся до самого низа страницы."),
        illust=e.illust("il_letter", "Illust", "Tilt", 2), sfx="sfx_paper")
    e.say(NARRATION, T(
        "[i]To Elias, at the top of the clock tower. I kept the light burning every night, [s]waiting[/s] "
        "hoping.[/i]",
        "[i]시계탑 꼭대기의 일라이어스에게. 나는 매일 밤 불을 켜 두었어요. [s]기다리며[/s] 바라며.[/i]",
        "[i]Para Elias, en lo alto de la torre del reloj. Dejé la luz encendida cada noche, [s]esperándote[/s] "
        "soñando.[/i]",
        "[i]Элиасу, на вершину часовой башни. Я зажигала огонь каждую ночь, [s]ожидая[/s] надеясь.[/i]"),
        speed=0.9, bg=e.bg("bg_clocktower", "FadeInOut", 2))
    e.say(LUMI, T(
        "She wrote to him for forty years, and not one letter ever arrived.",
        "사십 년 동안 그 사람한테 편지를 썼는데, 한 통도 닿지 못했구나.",
        "Le escribió durante cuarenta años, y ni una sola carta llegó.",
        "Она писала ему сорок лет, и ни одно письмо так и не дошло."),
        chip=LUMI, speed=0.8, bg=e.bg("bg_shop_night"),
        char=e.char(ME, 2, face=4, effect="FadeIn", duration=0.5))
    e.say(ME, T(
        "Then we'll deliver it ourselves. Tomorrow, we climb the clock tower.",
        "그럼 우리가 직접 전하자. 내일, 시계탑에 올라가는 거야.",
        "Entonces la entregaremos nosotras. Mañana subimos a la torre del reloj.",
        "Тогда доставим его сами. Завтра поднимемся на часовую башню."),
        char=e.char(ME, 2, face=1))
    e.say(NARRATION, T(
        "Outside, the rain stopped. And far up the hill, for the first time in years, something in the old "
        "clock tower ticked.",
        "밖에서 비가 그쳤다. 그리고 저 멀리 언덕 위, 낡은 시계탑 안에서 몇 년 만에 처음으로 무언가가 똑딱였다.",
        "Fuera, dejó de llover. Y en lo alto de la colina, por primera vez en años, algo hizo tictac en la "
        "vieja torre del reloj.",
        "За окном кончился дождь. А далеко на холме, впервые за много лет, в старой часовой башне что-то "
        "тикнуло."),
        box=CENTER, auto=True, bg=e.bg("bg_shop_night", "ZoomOut", 1.5, 1.3),
        screen=e.screen("fx_black", "FadeIn", 2), bgm="1", sfx="sfx_clock")
    return e


# ==== EPISODE_02: the clock tower and the lantern flight ==========================================


def episode_02() -> Episode:
    e = Episode("EPISODE_02", ENUMS)
    e.say(NARRATION, T(
        "I dreamed of the oldest lantern again: a flame in the dark, and Grandmother's voice saying, [i]They "
        "know the way home.[/i]",
        "또 그 오래된 등불 꿈을 꾸었다. 어둠 속의 불꽃 하나, 그리고 할머니의 목소리. [i]등불은 집으로 가는 길을 안단다.[/i]",
        "Volví a soñar con el farol más antiguo: una llama en la oscuridad y la voz de la abuela diciendo: "
        "[i]Conocen el camino a casa.[/i]",
        "Мне снова приснился самый старый фонарь: огонёк в темноте и бабушкин голос: [i]Они знают дорогу "
        "домой.[/i]"),
        box=NO_BOX, auto=True, speed=0.8, bg=e.bg("bg_black"),
        illust=e.illust("il_lantern_lit", "Illust", "FadeInOut", 2.5), bgm="bgm_night")
    e.say(NARRATION, T(
        "At eight sharp I knocked on Ren's door, the glowing letter in my coat pocket.",
        "여덟 시 정각, 나는 빛나는 편지를 코트 주머니에 넣고 렌의 집 문을 두드렸다.",
        "A las ocho en punto llamé a la puerta de Ren, con la carta brillante en el bolsillo del abrigo.",
        "Ровно в восемь я постучала в дверь Рена; светящееся письмо лежало у меня в кармане пальто."),
        bg=e.bg("bg_shop_day", "FadeIn", 1.2), bgm="bgm_shop", sfx="sfx_bell")
    e.say(REN, T(
        "The clock tower? ...I've been trying to fix that clock for six years. It won't move for me.",
        "시계탑이요? ...그 시계, 6년째 고치려고 애쓰는 중이에요. 제 손으로는 꿈쩍도 안 하더군요.",
        "¿La torre del reloj? ...Llevo seis años intentando arreglar ese reloj. Conmigo no se mueve.",
        "Часовая башня? ...Я шесть лет пытаюсь починить эти часы. Для меня они не идут."),
        char=e.char(REN, 2, face=1, effect="FadeIn", duration=0.6))
    e.say(ME, T(
        "Grandmother's letter is addressed to someone who lived up there. Elias Marrow.",
        "할머니 편지가 거기 살던 사람 앞으로 되어 있어요. 일라이어스 매로라는 분이요.",
        "La carta de la abuela va dirigida a alguien que vivía allí arriba. Elias Marrow.",
        "Бабушкино письмо адресовано человеку, который там жил. Элиасу Мэрроу."),
        char=e.char(REN, 2, face=3))
    e.say(REN, T(
        "Elias was my teacher. He built the tower clock. He passed away the winter it stopped.",
        "일라이어스는 제 스승님이었어요. 그 탑시계를 만드신 분이죠. 시계가 멈춘 그해 겨울에 돌아가셨어요.",
        "Elias fue mi maestro. Construyó el reloj de la torre. Murió el invierno en que se paró.",
        "Элиас был моим учителем. Это он построил башенные часы. Он умер той зимой, когда они остановились."),
        speed=0.8, char=e.char(REN, 2, face=4))
    e.say(LUMI, T(
        "Oh... So the letter never reached him. And the clock has been waiting all this time.",
        "아... 그럼 편지는 끝내 못 닿은 거구나. 그리고 시계는 여태 기다리고 있었던 거고.",
        "Oh... Entonces la carta nunca le llegó. Y el reloj ha estado esperando todo este tiempo.",
        "Ох... Значит, письмо так до него и не дошло. А часы всё это время ждали."),
        char=e.char(LUMI, 1, face=4))
    e.say(DORIAN, T(
        "Did somebody say clock tower? I deliver to the old bell-ringer's box every week. There's a key under "
        "the third gargoyle!",
        "누가 시계탑 얘기했어요? 저 매주 옛 종지기 우편함에 배달 가거든요. 세 번째 석상 밑에 열쇠가 있어요!",
        "¿Alguien ha dicho torre del reloj? Cada semana reparto en el buzón del antiguo campanero. ¡Hay una "
        "llave bajo la tercera gárgola!",
        "Кто-то сказал «часовая башня»? Я каждую неделю ношу почту в ящик старого звонаря. Под третьей "
        "горгульей лежит ключ!"),
        speed=1.5, char=e.char(DORIAN, 2, face=2, effect="FadeIn", position="Right", duration=0.4),
        sfx="sfx_bell")
    e.say(REN, T(
        "...Why is there a key under a gargoyle?",
        "...왜 석상 밑에 열쇠가 있는 거죠?",
        "...¿Por qué hay una llave debajo de una gárgola?",
        "...Почему ключ лежит под горгульей?"),
        char=e.char(REN, 2, face=1, emotion=1, position="Left"))
    e.say(DORIAN, T(
        "Port Quill trusts its gargoyles.",
        "포트 퀼 사람들은 석상을 믿거든요.",
        "Port Quill confía en sus gárgolas.",
        "Порт-Квилл доверяет своим горгульям."),
        char=e.char(DORIAN, 2, face=2, emotion=4, position="Right"))
    e.say(NARRATION, T(
        "The clock tower rose over the town like a finger pointing at the clouds. Its hands had stopped at "
        "eleven minutes to midnight.",
        "시계탑은 구름을 가리키는 손가락처럼 마을 위로 솟아 있었다. 바늘은 자정 11분 전에 멈춰 있었다.",
        "La torre del reloj se alzaba sobre el pueblo como un dedo que señalara las nubes. Sus agujas se "
        "habían detenido a las doce menos once.",
        "Часовая башня возвышалась над городом, словно палец, указывающий в облака. Стрелки застыли за "
        "одиннадцать минут до полуночи."),
        bg=e.bg("bg_clocktower", "Tilt", 2.5), bgm="1")
    e.say(LUMI, T(
        "Eleven minutes to midnight... That's exactly when Ada lit the pier lamp every night!",
        "자정 11분 전... 에이다가 매일 밤 부두 등을 켜던 바로 그 시각이야!",
        "Las doce menos once... ¡Justo la hora a la que Ada encendía cada noche la lámpara del muelle!",
        "За одиннадцать минут до полуночи... Ровно в это время Ада каждую ночь зажигала лампу на пирсе!"),
        bg=e.bg("bg_clocktower", "ZoomIn3Step", 0.3), char=e.char(LUMI, 1, face=3))
    e.say(ME, T(
        "She was signalling him. Every single night, for forty years.",
        "할머니는 그분께 신호를 보내고 계셨던 거야. 사십 년 동안, 하룻밤도 빠짐없이.",
        "Le estaba haciendo señales. Cada noche, durante cuarenta años.",
        "Она подавала ему знак. Каждую ночь, сорок лет подряд."),
        bg=e.bg("bg_clocktower", "Reset"))
    e.say(NARRATION, T(
        "Inside, the stairs wound up and up. Dust hung in the air as if it had forgotten how to fall.",
        "탑 안의 계단은 끝없이 빙글빙글 이어졌다. 먼지가 떨어지는 법을 잊은 듯 허공에 떠 있었다.",
        "Dentro, la escalera subía y subía en espiral. El polvo flotaba en el aire como si hubiera olvidado "
        "cómo caer.",
        "Внутри лестница вилась всё выше и выше. Пыль висела в воздухе, будто забыла, как падать."),
        sfx="sfx_clock")
    e.say(NARRATION, T(
        "At the top, the clockwork filled the whole room: gears as big as cartwheels, all perfectly still.",
        "꼭대기에서는 톱니바퀴 장치가 방 하나를 가득 채우고 있었다. 수레바퀴만 한 톱니들이 미동도 없이 멈춰 있었다.",
        "Arriba, la maquinaria llenaba toda la sala: engranajes grandes como ruedas de carro, completamente "
        "inmóviles.",
        "Наверху часовой механизм занимал всю комнату: шестерни размером с тележное колесо, совершенно "
        "неподвижные."),
        illust=e.illust("cs_gears", "CutScene", "TurnOn", 1, 0, 220))
    e.say(REN, T(
        "There. The escapement wheel. Something is wedged between its teeth.",
        "저기요. 탈진기 바퀴. 톱니 사이에 뭔가 끼어 있어요.",
        "Ahí. La rueda de escape. Hay algo atascado entre sus dientes.",
        "Вот. Спусковое колесо. Между зубцами что-то застряло."),
        char=e.char(REN, 2, face=1, position="Left"),
        illust=e.illust("cs_gears", "CutScene", "ZoomIn3Step", 0.3, 0, 220))
    e.say(NARRATION, T(
        "Jammed between two teeth of the great wheel was a tiny glass lantern, no bigger than a thimble.",
        "커다란 바퀴의 톱니 두 개 사이에 골무만 한 작은 유리 등불이 끼어 있었다.",
        "Atascado entre dos dientes de la gran rueda había un diminuto farol de cristal, no más grande que un "
        "dedal.",
        "Между двумя зубцами большого колеса застрял крошечный стеклянный фонарик, не больше напёрстка."),
        illust=e.illust("cs_gears", "CutScene", "None", 0, 0, 220))
    e.say(LUMI, T(
        "That's a [b]lantern seed[/b]! One of mine! Ada must have hidden it there!",
        "저거 [b]등불 씨앗[/b]이야! 내 거야! 에이다가 저기 숨겨 둔 게 틀림없어!",
        "¡Es una [b]semilla de farol[/b]! ¡Una de las mías! ¡Ada debió de esconderla ahí!",
        "Это [b]фонарное семечко[/b]! Одно из моих! Наверное, Ада спрятала его там!"),
        speed=1.4, char=e.char(LUMI, 1, face=3, emotion=1),
        illust=e.illust("cs_gears", "CutScene", "ZoomOut", 0.8, 0, 220, value=4))
    e.say(ME, T(
        "If I pull it out, the clock might start again. Or the whole thing might fall apart.",
        "저걸 빼내면 시계가 다시 움직일지도 몰라. 아니면 전부 무너져 버릴지도.",
        "Si la saco, puede que el reloj vuelva a andar. O puede que todo se venga abajo.",
        "Если его вытащить, часы, может, снова пойдут. А может, всё развалится."),
        illust=e.illust("cs_gears", "CutScene", "TurnOff", 0.8, 0, 220))
    e.say(REN, T(
        "Your grandmother trusted you with her shop. I'll trust you with my teacher's clock.",
        "할머님은 당신에게 가게를 맡기셨죠. 저도 스승님의 시계를 당신에게 맡길게요.",
        "Tu abuela te confió su tienda. Yo te confiaré el reloj de mi maestro.",
        "Бабушка доверила вам свою лавку. А я доверю вам часы моего учителя."),
        char=e.char(REN, 2, face=1, position="Torso"))
    e.ask(301)

    e.option(T("Pull the lantern seed free", "등불 씨앗을 빼낸다", "Sacar la semilla de farol",
               "Вытащить фонарное семечко"))
    e.say(NARRATION, T(
        "I pulled. The seed came free with a bright [i]ping[/i], and the whole tower shuddered.",
        "나는 힘껏 당겼다. 씨앗이 맑은 [i]팅[/i] 소리와 함께 빠져나왔고, 탑 전체가 부르르 떨렸다.",
        "Tiré. La semilla salió con un [i]ping[/i] cristalino... y toda la torre se estremeció.",
        "Я потянула. Семечко выскочило с тонким [i]дзынь[/i] — и вся башня содрогнулась."),
        screen=e.screen("", "Shaking", -1), sfx="sfx_clock", vib=1)
    e.say(REN, T(
        "Hold on to something!",
        "뭐라도 꽉 잡아요!",
        "¡Agárrate a algo!",
        "Держитесь за что-нибудь!"),
        speed=1.4, char=e.char(REN, 2, face=3, emotion=1))

    e.option(T("Read her letter aloud first", "먼저 할머니의 편지를 읽는다", "Leer antes su carta en voz alta",
               "Сначала прочитать её письмо вслух"))
    e.say(ME, T(
        "[i]To Elias, at the top of the clock tower...[/i] Grandmother, I'm delivering it now.",
        "[i]시계탑 꼭대기의 일라이어스에게...[/i] 할머니, 이제 제가 전해 드릴게요.",
        "[i]Para Elias, en lo alto de la torre del reloj...[/i] Abuela, ya la estoy entregando.",
        "[i]Элиасу, на вершину часовой башни...[/i] Бабушка, я доставляю его."),
        speed=0.8, illust=e.illust("il_letter", "Illust", "FadeIn", 1), sfx="sfx_paper")
    e.say(NARRATION, T(
        "The seed glowed as I read and slipped free on its own, as gently as a sigh.",
        "편지를 읽는 동안 씨앗이 환히 빛나더니, 한숨처럼 부드럽게 저절로 빠져나왔다.",
        "Mientras leía, la semilla brilló y se soltó sola, tan suave como un suspiro.",
        "Пока я читала, семечко засветилось и само выскользнуло — мягко, как вздох."),
        illust=e.illust("il_letter", "Illust", "FadeOut", 1), screen=e.screen("fx_white", "FadeInOut", 1.5))

    e.option(T("Leave it. It's too dangerous.", "그대로 둔다. 너무 위험하다.", "Dejarlo. Es demasiado peligroso.",
               "Оставить. Это слишком опасно."))
    e.say(ME, T(
        "No. If the tower comes down, it's on us. Let's go home.",
        "아니요. 탑이 무너지기라도 하면 우리 책임이에요. 그냥 돌아가요.",
        "No. Si la torre se derrumba, será culpa nuestra. Volvamos a casa.",
        "Нет. Если башня рухнет, это будет на нашей совести. Пойдёмте домой."),
        char=e.char(REN, 2, face=4, position="Torso"))
    e.say(NARRATION, T(
        "We left the clock as we found it. Somewhere in the dark, a lantern seed went on waiting. [i](Perhaps "
        "another night, with a braver heart.)[/i]",
        "우리는 시계를 그대로 두고 떠났다. 어둠 속 어딘가에서 등불 씨앗은 계속 기다렸다. [i](언젠가, 조금 더 용감한 "
        "마음으로 다시.)[/i]",
        "Dejamos el reloj tal como lo encontramos. En algún lugar, en la oscuridad, una semilla de farol siguió "
        "esperando. [i](Quizá otra noche, con un corazón más valiente.)[/i]",
        "Мы оставили часы как были. Где-то в темноте фонарное семечко продолжало ждать. [i](Может, в другую "
        "ночь — с сердцем посмелее.)[/i]"),
        box=CENTER, auto=True, speed=0.8, bg=e.bg("bg_clocktower", "FadeOut", 1.5), bgm="1", escape="Failure")
    e.join()

    e.say(NARRATION, T(
        "The great wheel turned. Then another, and another, and with a groan that shook the dust from every "
        "beam, the clock began to move.",
        "커다란 바퀴가 돌았다. 이어서 또 하나, 또 하나. 들보마다 먼지를 털어 내는 신음과 함께, 시계가 움직이기 시작했다.",
        "La gran rueda giró. Luego otra, y otra más... y con un gemido que sacudió el polvo de cada viga, el "
        "reloj empezó a andar.",
        "Большое колесо повернулось. За ним другое, третье — и со стоном, стряхнувшим пыль с каждой балки, "
        "часы пошли."),
        bg=e.bg("bg_clocktower", "HorizontalRotate", 1.5), sfx="sfx_clock", vib=1)
    e.say(LUMI, T(
        "It's ticking! It's [b]ticking![/b] And look at me: I'm practically the sun!",
        "똑딱거려! [b]똑딱거린다고![/b] 그리고 나 좀 봐, 거의 태양이잖아!",
        "¡Hace tictac! ¡[b]Hace tictac[/b]! ¡Y mírame a mí, soy prácticamente el sol!",
        "Тикает! [b]Тикает![/b] И посмотри на меня — я же почти солнце!"),
        speed=1.4, bg=e.bg("bg_clocktower", "VerticalRotate", 1.2),
        char=e.char(LUMI, 2, face=2, emotion=4, effect="ZoomIn", duration=0.6))
    e.say(REN, T(
        "Six years... I thought it had simply forgotten how.",
        "6년이나... 시계가 그냥 움직이는 법을 잊은 줄 알았어요.",
        "Seis años... Creía que simplemente había olvidado cómo hacerlo.",
        "Шесть лет... Я думал, они просто разучились."),
        bg=e.bg("bg_clocktower", "Reset"),
        char=e.char(REN, 2, face=4, effect="ZoomOut", position="Torso", duration=0.8))
    e.say(ME, T(
        "Maybe it just needed someone to deliver the last letter.",
        "어쩌면 마지막 편지를 전해 줄 누군가가 필요했던 것뿐일지도 몰라요.",
        "Quizá solo necesitaba que alguien entregara la última carta.",
        "Может, им просто нужно было, чтобы кто-то доставил последнее письмо."),
        char=e.char(REN, 2, face=1, position="Torso"))
    e.say(REN, T(
        "...Thank you, {0}. Truly.",
        "...고마워요, {0} 씨. 진심으로.",
        "...Gracias, {0}. De verdad.",
        "...Спасибо, {0}. Правда."),
        speed=0.8, char=e.char(REN, 2, face=2, emotion=2, position="Torso"),
        screen=e.screen("fx_vignette", "Bounce", 0.8, 1.2))
    e.say(NARRATION, T(
        "We climbed out onto the roof as midnight came. Below us the whole town was dark, except for the lantern "
        "shop glowing at the end of its lane.",
        "자정이 다가올 무렵 우리는 지붕 위로 올라갔다. 발아래 마을은 온통 캄캄했다. 골목 끝에서 빛나는 등불 가게만 빼고.",
        "Salimos al tejado cuando llegaba la medianoche. Abajo, todo el pueblo estaba a oscuras, salvo la "
        "tienda de faroles, que brillaba al final de su calle.",
        "Мы выбрались на крышу, когда подошла полночь. Внизу весь город был тёмным — кроме лавки фонарей, "
        "светившейся в конце переулка."),
        bg=e.bg("bg_rooftop_night", "FadeIn", 1.5), bgm="bgm_night")
    e.say(DORIAN, T(
        "You did it! I saw the hands move from the bakery! Half the town's out in the street in their pyjamas!",
        "해냈네요! 빵집에서 바늘 움직이는 거 봤어요! 마을 사람 절반이 잠옷 바람으로 거리에 나왔다니까요!",
        "¡Lo conseguisteis! ¡Vi moverse las agujas desde la panadería! ¡Medio pueblo ha salido a la calle en "
        "pijama!",
        "Получилось! Я видел из пекарни, как сдвинулись стрелки! Полгорода высыпало на улицу в пижамах!"),
        speed=1.5, char=e.char(DORIAN, 2, face=2, effect="FadeIn", position="Right", duration=0.5))
    e.say(NARRATION, T(
        "At the stroke of midnight, every lantern in Port Quill rose from its hook and drifted up into the sky, "
        "carrying forty years of letters home.",
        "자정을 알리는 종이 울리자, 포트 퀼의 모든 등불이 고리에서 떠올라 하늘로 날아올랐다. 사십 년 치의 편지를 집으로 "
        "실어 나르며.",
        "Al dar la medianoche, todos los faroles de Port Quill se soltaron de sus ganchos y subieron flotando "
        "hacia el cielo, llevando a casa cuarenta años de cartas.",
        "С последним ударом полуночи все фонари Порт-Квилла поднялись со своих крючков и поплыли в небо, "
        "унося домой письма сорока лет."),
        box=CENTER, auto=True, illust=e.illust("vd_lantern_flight", "Video"), sfx="sfx_wings")
    e.say(LUMI, T(
        "They're delivering themselves... All those years of letters. Ada, look!",
        "스스로 배달을 가고 있어... 그 오랜 세월의 편지들이. 에이다, 보여?",
        "Se están entregando solas... Todos esos años de cartas. ¡Ada, mira!",
        "Они доставляют себя сами... Все письма за столько лет. Ада, смотри!"),
        char=e.char(LUMI, 2, face=2, emotion=2))
    e.say(MIKA, T(
        "I ran up eleven flights of stairs. I would like that recorded in the registry.",
        "계단을 열한 층이나 뛰어 올라왔습니다. 이 사실을 명부에 꼭 기록해 주셨으면 하는군요.",
        "He subido once tramos de escaleras corriendo. Me gustaría que constara en el registro.",
        "Я взбежал на одиннадцать пролётов. Прошу занести это в реестр."),
        char=e.char(MIKA, 2, face=3, emotion=1, effect="FadeIn", position="Left", duration=0.5))
    e.say(SASHA, T(
        "Best night this harbour's had in forty years. Look at them go.",
        "이 항구에 사십 년 만에 찾아온 최고의 밤이네. 저것 좀 봐.",
        "La mejor noche que ha tenido este puerto en cuarenta años. Míralos cómo vuelan.",
        "Лучшая ночь в этой гавани за сорок лет. Ты только посмотри на них."),
        char=e.char(SASHA, 2, face=2, emotion=4, effect="FadeIn", position="Right", duration=0.5))
    e.say(NARRATION, T(
        "I watched until the last light vanished among the stars. [i]Keep the lights burning, dear.[/i] I would. "
        "I promised.",
        "나는 마지막 불빛이 별들 사이로 사라질 때까지 지켜보았다. [i]얘야, 불을 꺼뜨리지 말렴.[/i] 그럴게요. 약속해요.",
        "Miré hasta que la última luz desapareció entre las estrellas. [i]No dejes que se apaguen las luces, "
        "cariño.[/i] No lo haría. Lo prometí.",
        "Я смотрела, пока последний огонёк не растаял среди звёзд. [i]Не дай огням погаснуть, милая.[/i] Не "
        "дам. Я обещала."),
        bg=e.bg("bg_rooftop_night", "ZoomOut3Step", 0.3))
    e.say(NARRATION, T(
        "One by one the others went home to sleep. But I wanted to watch the sunrise from the pier, and I didn't "
        "want to watch it alone.",
        "다른 사람들은 하나둘 자러 돌아갔다. 하지만 나는 부두에서 해돋이를 보고 싶었다. 혼자서는 말고.",
        "Uno a uno, los demás se fueron a dormir. Pero yo quería ver el amanecer desde el muelle, y no quería "
        "verlo sola.",
        "Один за другим все разошлись спать. Но мне хотелось встретить рассвет на пирсе — и не одной."))
    e.ask(302)

    e.option(T("Ask Ren to come along", "렌에게 같이 가자고 한다", "Pedirle a Ren que venga", "Позвать Рена"))
    e.say(REN, T(
        "I haven't watched a sunrise since I was an apprentice. Elias used to say the first light is the only "
        "one nobody has to light.",
        "견습생 시절 이후로 해돋이는 처음이네요. 스승님은 첫 햇살이야말로 누구도 켤 필요가 없는 유일한 불빛이라고 하셨죠.",
        "No veía un amanecer desde que era aprendiz. Elias decía que la primera luz es la única que nadie "
        "tiene que encender.",
        "Я не встречал рассвет с тех пор, как был подмастерьем. Элиас говорил, что первый свет — единственный, "
        "который никому не нужно зажигать."),
        bg=e.bg("bg_pier_sunrise", "FadeIn", 1.5), bgm="bgm_bright",
        char=e.char(REN, 2, face=2, effect="FadeIn", duration=0.5))
    e.say(NARRATION, T(
        "We sat on the edge of the pier, shoulder to shoulder, and for a long time neither of us said a word. It "
        "was perfect.",
        "우리는 부두 끝에 어깨를 나란히 하고 앉아, 한참 동안 아무 말도 하지 않았다. 완벽했다.",
        "Nos sentamos al borde del muelle, hombro con hombro, y durante un buen rato ninguno de los dos dijo "
        "nada. Fue perfecto.",
        "Мы сидели на краю пирса плечом к плечу и долго не говорили ни слова. Это было прекрасно."),
        char=e.char(REN, 2, face=2, emotion=2))

    e.option(T("Ask Dorian to come along", "도리안에게 같이 가자고 한다", "Pedirle a Dorian que venga",
               "Позвать Дориана"))
    e.say(DORIAN, T(
        "Race you to the pier! Loser buys breakfast! ...Actually, I'll buy breakfast either way. But race me!",
        "부두까지 달리기 시합해요! 지는 사람이 아침 사기! ...아니, 어차피 제가 살 거지만. 그래도 시합은 해요!",
        "¡Te echo una carrera hasta el muelle! ¡El que pierda paga el desayuno! ...Bueno, lo pago yo de todas "
        "formas. ¡Pero corre!",
        "Наперегонки до пирса! Кто проиграет, тот покупает завтрак! ...Вообще-то я куплю в любом случае. Но "
        "давай наперегонки!"),
        speed=1.5, bg=e.bg("bg_pier_sunrise", "FadeIn", 1.5), bgm="bgm_bright",
        char=e.char(DORIAN, 2, face=2, effect="FadeIn", duration=0.5))
    e.say(NARRATION, T(
        "He won, of course. He bought breakfast anyway: two cups of cocoa so hot we could only hold them and "
        "laugh.",
        "당연히 그가 이겼다. 그러고도 아침을 샀다. 너무 뜨거워서 그냥 손에 쥐고 웃을 수밖에 없는 코코아 두 잔이었다.",
        "Ganó él, claro. Y pagó el desayuno de todos modos: dos tazas de chocolate tan caliente que solo "
        "podíamos sostenerlas y reírnos.",
        "Он, конечно, победил. И всё равно купил завтрак: две чашки какао, такого горячего, что мы могли только "
        "держать их и смеяться."),
        char=e.char(DORIAN, 2, face=2, emotion=4))
    e.join()

    e.say(NARRATION, T(
        "The sun came up gold over Port Quill, and the harbour water caught it like a thousand little lanterns.",
        "포트 퀼 위로 금빛 해가 떠올랐고, 항구의 물결이 그 빛을 천 개의 작은 등불처럼 받아 냈다.",
        "El sol salió dorado sobre Port Quill, y el agua del puerto lo recogió como mil faroles diminutos.",
        "Над Порт-Квиллом взошло золотое солнце, и вода в гавани поймала его, словно тысяча маленьких "
        "фонариков."))
    e.say(LUMI, T(
        "Shopkeeper? The oldest lantern is still burning. And there's another letter inside it. It has [b]your[/b] "
        "name on it.",
        "주인님? 제일 오래된 등불이 아직 타고 있어. 그리고 그 안에 편지가 또 있어. [b]네[/b] 이름이 적힌 편지야.",
        "¿Tendera? El farol más antiguo sigue encendido. Y dentro hay otra carta. Lleva [b]tu[/b] nombre.",
        "Хозяйка? Самый старый фонарь всё ещё горит. А внутри — ещё одно письмо. На нём [b]твоё[/b] имя."),
        char=e.char(LUMI, 2, face=3, effect="FadeIn", duration=0.5))
    e.say(ME, T(
        "My name? But who would...",
        "내 이름? 대체 누가...",
        "¿Mi nombre? Pero ¿quién...?",
        "Моё имя? Но кто мог..."),
        char=e.char(ME, 2, face=3, emotion=1, effect="FadeIn", duration=0.4))
    e.say(LUMI, T(
        "Next time! A good story always saves something for next time.",
        "그건 다음에! 좋은 이야기는 언제나 다음을 위해 뭔가 남겨 두는 법이거든.",
        "¡La próxima vez! Una buena historia siempre guarda algo para la próxima vez.",
        "В следующий раз! Хорошая история всегда приберегает что-нибудь на потом."),
        char=e.char(LUMI, 2, face=2, emotion=4))
    e.say(NARRATION, T(
        "[B06A12][c]To be continued[/c][-] at the lantern shop at the end of Lantern Lane.",
        "[B06A12][c]다음 이야기에 계속[/c][-] 등불 골목 끝, 등불 가게에서.",
        "[B06A12][c]Continuará[/c][-] en la tienda de faroles, al final de la calle de los Faroles.",
        "[B06A12][c]Продолжение следует[/c][-] в лавке фонарей в конце Фонарного переулка."),
        box=CENTER, auto=True, speed=0.8, screen=e.screen("fx_white", "FadeIn", 2), bgm="1", sfx="1")
    return e


EPISODES = [prologue, episode_01, episode_02]

# ==== checks =======================================================================================


def asset_problems(name: str, records: list[dict]) -> list[str]:
    """Pictures and sounds the built-in copy names that resources/ does not hold yet."""
    res = ROOT / "resources"

    def exists(path: str, exts: tuple[str, ...]) -> bool:
        return any((res / (path + ext)).is_file() for ext in exts)

    wanted: dict[str, int] = {}
    for r in records:
        i = r["INDEX"]
        if r.get("BG", {}).get("IMAGE_NAME"):
            wanted.setdefault(f"Textures/BG/{r['BG']['IMAGE_NAME']}|png", i)
        c = r.get("CHARACTER")
        if c:
            wanted.setdefault(f"Textures/Character/Char_{c['CODE']}/body_{c['BODY']}|png", i)
            wanted.setdefault(f"Textures/Character/Char_{c['CODE']}/face_{c['FACE']}|png", i)
        il = r.get("ILLUST")
        if il:
            folder = "Video" if il["TYPE"] == 2 else "Textures/Illust"
            wanted.setdefault(f"{folder}/{il['IMAGE_NAME']}|{'mp4' if il['TYPE'] == 2 else 'png'}", i)
        s = r.get("SCREEN_EFFECT")
        if s and s["IMAGE_NAME"]:
            wanted.setdefault(f"Textures/ScreenEffect/{s['IMAGE_NAME']}|png", i)
        snd = r.get("SOUND", {})
        if snd.get("BGM") not in (None, "", "1"):
            wanted.setdefault(f"Sounds/BGM/{snd['BGM']}|ogg", i)
        if snd.get("SFX") not in (None, "", "1"):
            wanted.setdefault(f"{snd['SFX']}|wav", i)
    out = []
    for key, i in wanted.items():
        path, ext = key.split("|")
        if not exists(path, ("." + ext, ".png", ".jpg", ".ogg", ".wav", ".mp4")):
            out.append(f"{name}:{i}: {path}.{ext} is not in resources/ yet")
    return out


def check_all(episodes: list[Episode], built_in: dict[str, list[dict]]) -> tuple[list[str], list[str]]:
    """(problems, notes): problems are faults of what was written; notes are assets still missing."""
    problems: list[str] = []
    options = [o for e in episodes for o in e.options]
    for e in episodes:
        recs = built_in[e.name]
        for r in recs:
            problems += check_value(SCHEMA, "VNStoryData", r, f"{e.name}[{r['INDEX']}]",
                                    one_object_lists=("CHARACTER", "ILLUST"))
            text = {k: v for k, v in r["SCRIPT"].items() if k in LANGUAGES}
            problems += text_problems(text, f"{e.name}:{r['INDEX']}")
        problems += walk_problems(recs, e.options, e.name)
        asked = {r["SELECT"]["GROUP_CODE"] for r in recs if r.get("SELECT")}
        for g in asked:
            if not any(o["GROUP_CODE"] == g for o in e.options):
                problems.append(f"{e.name}: choice {g} has no options")
    for o in options:
        problems += check_value(SCHEMA, "VNSelectData", o, f"SELECT[{o['SELECT_INDEX']}]")
    groups = [o["SELECT_INDEX"] for o in options]
    if len(groups) != len(set(groups)):
        problems.append("SELECT: a SELECT_INDEX repeats")
    group_owner: dict[int, str] = {}
    for e in episodes:
        for g in {o["GROUP_CODE"] for o in e.options}:
            if g in group_owner:
                problems.append(f"SELECT: group {g} is asked by {group_owner[g]} and {e.name}")
            group_owner[g] = e.name
    for row in direction_rows():
        problems += check_value(SCHEMA, "DirectionData", row, f"DIRECTION_SEQ[{row['INDEX']}]")
    for code, text in story_texts().items():
        problems += text_problems(text, f"text {code}")
    # The prologue's escape marker: the record after it must exist and be common to every path, and
    # so must the one after that (where a resumed prologue goes on).
    pro = built_in["PROLOGUE"]
    marks = [r["INDEX"] for r in pro if r.get("ESCAPE") == ENUMS["VNStoryData"]["kESCAPE"]["Prologue"]]
    for m in marks:
        after = [r for r in pro if r["INDEX"] in (m + 1, m + 2)]
        if len(after) != 2 or any(r["SCRIPT"]["SELECT_TYPE"] for r in after):
            problems.append(f"PROLOGUE: the prologue marker {m} needs two common records after it")
    notes: list[str] = []
    for e in episodes:
        notes += asset_problems(e.name, built_in[e.name])
    return problems, notes


# ==== tables =======================================================================================


def direction_rows() -> list[dict]:
    kinds = ENUMS["DirectionData"]["kTYPE"]
    return [{"INDEX": index, "DIRECTION_FILE": file, "SCENE_NUMBER": {"CURRENT": cur, "NEXT": nxt},
             "TYPE": kinds[kind], "PAY": {"NEED_INDEX": 0, "NEED_QTY": 0}, "IF": []}
            for index, file, cur, nxt, kind, _name in DIRECTIONS]


def built_in_sfx(name: str) -> str:
    return "Sounds/SFX/" + name


# ==== coverage report ==============================================================================


def coverage(episodes: list[Episode], built_in: dict[str, list[dict]]) -> str:
    uses: dict[tuple[str, str], list[str]] = {}

    def note(table: str, item: str, where: str) -> None:
        lst = uses.setdefault((table, item), [])
        if len(lst) < 4:
            lst.append(where)

    def names(record: str, enum: str) -> dict[int, str]:
        return {v: k for k, v in ENUMS[record][enum].items()}

    bg_fx, ch_fx, pos = names("VNBackgroundData", "kEFFECT"), names("VNCharacterData", "kEFFECT"), \
        names("VNCharacterData", "kPOSITION")
    il_fx, il_type, sc_fx = names("VNIllustData", "kEFFECT"), names("VNIllustData", "kTYPE"), \
        names("VNScreenData", "kEFFECT")
    box, esc = names("VNScriptData", "kTYPE"), names("VNStoryData", "kESCAPE")
    short = {"PROLOGUE": "PRO", "EPISODE_01": "EP1", "EPISODE_02": "EP2"}
    for e in episodes:
        for r in e.records:
            w = f"{short[e.name]}:{r['INDEX']}"
            s = r["SCRIPT"]
            captions = {o["BUTTON_INDEX"] for o in e.options}
            if r["INDEX"] in captions:
                continue
            if "BG" in r:
                note("background effect", bg_fx[r["BG"]["EFFECT"]], w)
                note("background", r["BG"]["IMAGE_NAME"], w)
            if "CHARACTER" in r:
                c = r["CHARACTER"]
                note("character effect", ch_fx[c["EFFECT"]], w)
                note("character position", pos[c["POSITION"]], w)
                note("character", f"{c['CODE']} body {c['BODY']}", w)
                note("character", f"{c['CODE']} face {c['FACE']}", w)
                note("character", f"MOUTH {str(c['MOUTH']).lower()}", w)
                if c["EMOTION"]:
                    note("character", f"emotion {c['EMOTION']}", w)
            if "ILLUST" in r:
                il = r["ILLUST"]
                note("illustration effect", il_fx[il["EFFECT"]] if il["TYPE"] != 2 else "(video)", w)
                note("illustration", f"{il_type[il['TYPE']]} {il['IMAGE_NAME']}", w)
            if "SCREEN_EFFECT" in r:
                note("screen effect", f"{sc_fx[r['SCREEN_EFFECT']['EFFECT']]} "
                     f"{r['SCREEN_EFFECT']['IMAGE_NAME'] or '(no picture)'}", w)
            if r.get("SOUND"):
                for ch in ("BGM", "SFX"):
                    v = r["SOUND"][ch]
                    if v:
                        note("sound", f"{ch} {'fade out' if v == '1' else v}", w)
            if r.get("VIB"):
                note("line", "VIB", w)
            note("talk box", box[s["TYPE"]], w)
            if s["AUTO"]:
                note("line", "AUTO", w)
            if s["SPEED"]:
                note("line", "SPEED " + ("slow" if s["SPEED"] < 1 else "fast"), w)
            if s["FACE_CHIP"]:
                note("line", f"FACE_CHIP {s['FACE_CHIP']}", w)
            note("speaker", f"NAME_CODE {s['NAME_CODE']}", w)
            for sym in ("[b]", "[i]", "[u]", "[s]", "[c]", "[-]"):
                if sym in s["ENGLISH"]:
                    note("markup", sym, w)
            if any(f"[{c}" in s["ENGLISH"] for c in "0123456789ABCDEF"):
                note("markup", "[RRGGBB]", w)
            if "{0}" in s["ENGLISH"]:
                note("line", "{0} user name", w)
            if r.get("SELECT"):
                tl = r["SELECT"]["TIME_LIMIT"]
                note("choice", f"group {r['SELECT']['GROUP_CODE']}" + (f" (TIME_LIMIT {tl:g} s)" if tl else ""), w)
            if r.get("ESCAPE"):
                note("escape", esc[r["ESCAPE"]], w)
    out = []
    for table in ("background effect", "background", "character effect", "character position", "character",
                  "illustration effect", "illustration", "screen effect", "talk box", "speaker", "line", "markup",
                  "sound", "choice", "escape"):
        rows = sorted((item, w) for (t, item), w in uses.items() if t == table)
        out.append(f"\n| {table} | where (first uses) |\n|---|---|")
        out += [f"| {item} | {', '.join(w)} |" for item, w in rows]
    for table, record, enum in (("background effect", "VNBackgroundData", "kEFFECT"),
                                ("character effect", "VNCharacterData", "kEFFECT"),
                                ("character position", "VNCharacterData", "kPOSITION"),
                                ("illustration effect", "VNIllustData", "kEFFECT"),
                                ("screen effect", "VNScreenData", "kEFFECT"),
                                ("talk box", "VNScriptData", "kTYPE")):
        used = {item.split(" ")[0] for (t, item) in uses if t == table}
        missing = [m for m in ENUMS[record][enum] if m not in used and not (table == "screen effect" and m == "None")]
        if missing:
            out.append(f"\nunused {table}: {', '.join(missing)}")
    return "\n".join(out)


# ==== main =========================================================================================


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="check only; write nothing")
    ap.add_argument("--report", action="store_true", help="print the feature coverage tables")
    args = ap.parse_args()

    episodes = [make() for make in EPISODES]
    built_in = {e.name: e.with_story_effects(built_in_sfx) for e in episodes}
    bundle = {e.name: e.records for e in episodes}
    options = [o for e in episodes for o in e.options]

    problems, notes = check_all(episodes, built_in)
    for p in problems:
        print("problem:", p)
    for n in notes:
        print("note:", n)
    if problems:
        print(f"{len(problems)} problem(s); nothing written")
        return 1

    if not args.check:
        for folder, recs in (("resources", built_in), ("gamedata", bundle)):
            scripts = ROOT / folder / "Scripts"
            (scripts / "Story").mkdir(parents=True, exist_ok=True)
            for name, records in recs.items():
                (scripts / "Story" / f"{name}.json").write_text(format_episode(records), encoding="utf-8")
            (scripts / "SELECT.json").write_text(format_rows(options), encoding="utf-8")
            (scripts / "DIRECTION_SEQ.json").write_text(format_rows(direction_rows()), encoding="utf-8")
        for path in (ROOT / "resources/Scripts/STRING_LOCAL.json", ROOT / "gamedata/Scripts/STRING_SERVER.json"):
            path.write_text(merge_text_table(path, story_texts()), encoding="utf-8")

    for e in episodes:
        paths = walk_all(built_in[e.name], e.options)
        print(f"{e.name}: {len(e.records)} records, {len(e.options)} options, {len(paths)} paths "
              f"({', '.join(sorted({p.end for p in paths}))})")
    if args.report:
        print(coverage(episodes, built_in))
    return 0


if __name__ == "__main__":
    sys.exit(main())
