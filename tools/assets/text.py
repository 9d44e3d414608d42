"""Text resources: "RandName", the name parts of random nicknames, in INI form.

A name takes parts from positions 0, 1, ... in order, so every prefix of the positions
reads as a name: a given name, then a title, then a cheer."""

import os

FEMALE = [
    "小美,阿雪,婷婷,琪琪,小玲,欣欣,晴兒,萱萱,妍妍,月兒,雪兒,花花,蝶兒,小櫻,蓮蓮,蘭兒,梅梅,珊珊,瑤瑤,靜靜,慧慧,韻兒,甜甜,小雨",
    "公主,姐姐,妹妹,仙子,寶貝,小姐,女神,貓咪,兔兔,天使,丫頭,星星,糖糖,雲朵,娃娃,精靈,皇后,甜心,魚兒,蝴蝶,女俠,喵喵,小花,千金",
    "駕到,出擊,來了,一號,在此,最強,萬歲,必勝,好運,加油,88,520,666,胡了,自摸,聽牌,上桌,開心,發財,贏錢,不敗,無敵,閃亮,開運",
]
MALE = [
    "阿龍,大熊,小虎,志明,偉哥,阿強,明仔,軍哥,大龍,阿豪,小傑,俊俊,浩子,阿宇,大鵬,阿飛,阿峰,勇哥,剛子,雄哥,阿輝,斌斌,老王,阿福",
    "將軍,俠客,大師,少爺,哥哥,老爹,船長,騎士,賭神,雀神,棋王,獵人,隊長,勇士,大俠,書生,掌櫃,老闆,教頭,熊貓,猛虎,飛龍,狀元,帥哥",
    "駕到,出擊,來了,一號,在此,最強,萬歲,必勝,好運,加油,88,168,666,胡了,自摸,聽牌,上桌,霸氣,發財,贏錢,不敗,無敵,威武,開運",
]


def rand_name():
    lines = ["# Name parts of random nicknames: Name0_n for women, Name1_n for men, part n of a name.",
             "[RandomName]", "Min_Name_Len=2", "Max_Name_Len=3"]
    for sex, parts in ((0, FEMALE), (1, MALE)):
        for n, values in enumerate(parts):
            lines.append(f"Name{sex}_{n}={values}")
    return "\n".join(lines) + "\n"


def generate(root, cat):
    path = os.path.join(root, "RandName.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(rand_name())
    cat.add("text", "RandName", "RandName")
