<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>StationController</name>
    <message numerus="yes">
        <source>Pesagens em espera de uma sessão anterior, gravadas agora: %n</source>
        <translation>
            <numerusform>Pesagem em espera de uma sessão anterior, gravada agora: %n</numerusform>
            <numerusform>Pesagens em espera de uma sessão anterior, gravadas agora: %n</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Sem conexão com o banco de dados. Pesagens em espera na estação: %n</source>
        <translation>
            <numerusform>Sem conexão com o banco de dados. Pesagem em espera na estação: %n</numerusform>
            <numerusform>Sem conexão com o banco de dados. Pesagens em espera na estação: %n</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera na estação, a gravar no banco de dados: %n</source>
        <translation>
            <numerusform>Pesagem em espera na estação, a gravar no banco de dados: %n</numerusform>
            <numerusform>Pesagens em espera na estação, a gravar no banco de dados: %n</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Não é possível estornar: há pesagens em espera na estação (%n). Estorne depois que forem gravadas no banco de dados.</source>
        <translation>
            <numerusform>Não é possível estornar: há %n pesagem em espera na estação. Estorne depois que ela for gravada no banco de dados.</numerusform>
            <numerusform>Não é possível estornar: há %n pesagens em espera na estação. Estorne depois que forem gravadas no banco de dados.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pesagens em espera na estação: %n. Elas serão gravadas no banco de dados quando a estação for aberta novamente neste computador.</source>
        <translation>
            <numerusform>%n pesagem em espera na estação. Ela será gravada no banco de dados quando a estação for aberta novamente neste computador.</numerusform>
            <numerusform>%n pesagens em espera na estação. Elas serão gravadas no banco de dados quando a estação for aberta novamente neste computador.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n pendentes</source>
        <translation>
            <numerusform>%n pendente</numerusform>
            <numerusform>%n pendentes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n recusadas</source>
        <translation>
            <numerusform>%n recusada</numerusform>
            <numerusform>%n recusadas</numerusform>
        </translation>
    </message>
</context>
</TS>
